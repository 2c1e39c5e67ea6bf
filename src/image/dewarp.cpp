#include "image/dewarp.h"

#include "image/text_marks.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A line of text, or a stretch of one: its letters' centres, left to right.
using Chain = std::vector<cv::Point2f>;

// The letters chained into lines: each to the nearest letter right of it
// that stands at its height, no further than a wide gap between two words.
std::vector<Chain> chains_of(const TextMarks& marks) {
    const std::size_t n = marks.letters.size();
    const float h = static_cast<float>(marks.height);
    const float reach = 2.5f * h;
    std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
    const auto cell = [&](const cv::Point2f& p) {
        return std::pair<int, int>(static_cast<int>(std::floor(p.x / reach)),
                                   static_cast<int>(std::floor(p.y / reach)));
    };
    for (std::size_t i = 0; i < n; ++i)
        cells[cell(marks.centre(i))].push_back(i);
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> right(n, none), left(n, none);
    std::vector<float> left_score(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const cv::Point2f at = marks.centre(i);
        const auto [cx, cy] = cell(at);
        std::size_t best = none;
        float best_score = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = 0; dx <= 1; ++dx) {
                const auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end())
                    continue;
                for (std::size_t j : it->second) {
                    const cv::Point2f d = marks.centre(j) - at;
                    if (d.x <= 0.05f * h || d.x > reach || std::abs(d.y) > 0.5f * h)
                        continue;
                    const float score = d.x + 3 * std::abs(d.y);
                    if (best == none || score < best_score) {
                        best = j;
                        best_score = score;
                    }
                }
            }
        if (best == none)
            continue;
        // A letter takes one letter on its left: the nearer one.
        if (left[best] != none) {
            if (left_score[best] <= best_score)
                continue;
            right[left[best]] = none;
        }
        right[i] = best;
        left[best] = i;
        left_score[best] = best_score;
    }
    std::vector<Chain> chains;
    for (std::size_t i = 0; i < n; ++i) {
        if (left[i] != none)
            continue;
        Chain chain;
        for (std::size_t j = i; j != none; j = right[j])
            chain.push_back(marks.centre(j));
        chains.push_back(chain);
    }
    return chains;
}

// A stretch of a line's course y = a + b x, fitted to its letters' centres
// by least squares with x measured from `origin`, letters far off it left
// out.
struct LineCourse {
    double origin = 0, a = 0, b = 0;
};

std::optional<LineCourse> course_of(const Chain& chain, double h) {
    // A short stretch gives its slope too roughly to be followed far.
    const double extent = chain.back().x - chain.front().x;
    if (chain.size() < 5 || extent < 4 * h)
        return std::nullopt;
    constexpr int terms = 2;
    LineCourse course;
    course.origin = (chain.front().x + chain.back().x) / 2;
    std::vector<bool> kept(chain.size(), true);
    for (int round = 0; round < 2; ++round) {
        cv::Mat a(0, terms, CV_64F), y(0, 1, CV_64F);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (!kept[i])
                continue;
            const double x = chain[i].x - course.origin;
            a.push_back(cv::Mat((cv::Mat_<double>(1, terms) << 1, x)));
            y.push_back(static_cast<double>(chain[i].y));
        }
        if (a.rows < terms + 2)
            return std::nullopt;
        cv::Mat solution;
        if (!cv::solve(a, y, solution, cv::DECOMP_SVD))
            return std::nullopt;
        course.a = solution.at<double>(0);
        course.b = solution.at<double>(1);
        // Letters of other shapes sit a little higher or lower; one that sits
        // far off belongs to no line.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const double x = chain[i].x - course.origin;
            kept[i] = std::abs(course.a + course.b * x - chain[i].y) < 0.35 * h;
        }
    }
    return course;
}

// The course of all the rows as one smooth field over the text: a row of the
// straightened image at height y comes from y + F(x, y), F a polynomial,
// cubic across and of the fifth degree down, nought along the column
// `middle`. Each chain of letters is one row, its letters' heights less F
// agreeing: least squares asks that of F. What F gives is its slope across,
// the rows' slope at any point, away from the lines as well.
class RowsCourse {
public:
    RowsCourse(const std::vector<Chain>& chains, double middle, const cv::Size& size, double h);
    bool known() const { return !f.empty(); }
    double slope(double x, double y) const;

private:
    static constexpr int across = 3;
    static constexpr int down = 6;
    static constexpr std::size_t terms = across * down;
    void basis(double x, double y, double* out) const;

    double middle;
    double width;
    double height;
    cv::Mat f;
};

// u^(k+1) v^l for k below `across` and l below `down`, u and v the point's
// place across from `middle` and down from the middle, as shares of the
// image.
void RowsCourse::basis(double x, double y, double* out) const {
    const double u = (x - middle) / width, v = y / height - 0.5;
    double uk = 1;
    for (int k = 0; k < across; ++k) {
        uk *= u;
        double vl = 1;
        for (int l = 0; l < down; ++l) {
            out[k * down + l] = uk * vl;
            vl *= v;
        }
    }
}

double RowsCourse::slope(double x, double y) const {
    const double u = (x - middle) / width, v = y / height - 0.5;
    double out = 0, uk = 1;
    for (int k = 0; k < across; ++k) {
        double vl = 1;
        for (int l = 0; l < down; ++l) {
            out += f.at<double>(k * down + l) * (k + 1) * uk * vl / width;
            vl *= v;
        }
        uk *= u;
    }
    return out;
}

RowsCourse::RowsCourse(const std::vector<Chain>& chains, double middle, const cv::Size& size,
                       double h)
    : middle(middle)
    , width(std::max(1, size.width))
    , height(std::max(1, size.height)) {
    cv::Mat a(0, static_cast<int>(terms), CV_64F), b(0, 1, CV_64F);
    std::size_t rows = 0;
    for (const Chain& chain : chains) {
        if (chain.size() < 5 || chain.back().x - chain.front().x < 4 * h)
            continue;
        ++rows;
        std::vector<std::array<double, terms>> values(chain.size());
        std::array<double, terms> mean{};
        double mean_y = 0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            basis(chain[i].x, chain[i].y, values[i].data());
            for (std::size_t t = 0; t < terms; ++t)
                mean[t] += values[i][t];
            mean_y += chain[i].y;
        }
        const double n = static_cast<double>(chain.size());
        mean_y /= n;
        // A long row says more of the course than a short one.
        const double weight = std::sqrt((chain.back().x - chain.front().x) / h / n);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            cv::Mat row(1, static_cast<int>(terms), CV_64F);
            for (std::size_t t = 0; t < terms; ++t)
                row.at<double>(0, static_cast<int>(t)) = weight * (values[i][t] - mean[t] / n);
            a.push_back(row);
            b.push_back(weight * (chain[i].y - mean_y));
        }
    }
    if (rows < 4)
        return;
    // A little damping keeps the terms that the rows do not decide near
    // nought.
    for (std::size_t t = 0; t < terms; ++t) {
        cv::Mat row(1, static_cast<int>(terms), CV_64F, cv::Scalar(0));
        row.at<double>(0, static_cast<int>(t)) = 0.05 * h;
        a.push_back(row);
        b.push_back(0.0);
    }
    if (!cv::solve(a, b, f, cv::DECOMP_SVD))
        f.release();
}

// The value of the CV_64F field `m` at (x, y) in its cells, bilinear, taken
// at the nearest edge outside it.
double sampled(const cv::Mat& m, double x, double y) {
    x = std::clamp(x, 0.0, static_cast<double>(m.cols - 1));
    y = std::clamp(y, 0.0, static_cast<double>(m.rows - 1));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, m.cols - 1), y1 = std::min(y0 + 1, m.rows - 1);
    const double fx = x - x0, fy = y - y0;
    return (m.at<double>(y0, x0) * (1 - fx) + m.at<double>(y0, x1) * fx) * (1 - fy) +
           (m.at<double>(y1, x0) * (1 - fx) + m.at<double>(y1, x1) * fx) * fy;
}

} // namespace

cv::Mat unbent(const cv::Mat& grey, double text_height, ImageMap& map) {
    if (grey.empty())
        return grey;
    const TextMarks marks = text_marks(grey, text_height);
    if (marks.letters.size() < 30)
        return grey;
    const double h = marks.height;

    // The lines' slopes, sampled along each line a letter's height apart.
    struct Sample {
        double x, y, slope, weight;
    };
    std::vector<Sample> samples;
    const std::vector<Chain> chains = chains_of(marks);
    for (const Chain& chain : chains) {
        // A line's slope is taken stretch by stretch of some ten letters'
        // heights, each a straight line: a bow shows as slopes that change
        // along the line; a curve fitted to a whole line would bend at its
        // ends with the letters' own ups and downs.
        for (std::size_t first = 0; first < chain.size();) {
            std::size_t last = first;
            while (last + 1 < chain.size() && chain[last + 1].x - chain[first].x <= 12 * h)
                ++last;
            // A short remainder joins the stretch before it.
            if (chain.size() - last - 1 < 5)
                last = chain.size() - 1;
            const Chain stretch(chain.begin() + static_cast<std::ptrdiff_t>(first),
                                chain.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            first = last + 1;
            const std::optional<LineCourse> course = course_of(stretch, h);
            if (!course)
                continue;
            // The longer the stretch, the surer its slope.
            const double span = (stretch.back().x - stretch.front().x) / h;
            for (double x = stretch.front().x; x <= stretch.back().x; x += h)
                samples.push_back(
                    {x, course->a + course->b * (x - course->origin), course->b, span * span});
        }
    }
    if (samples.size() < 20)
        return grey;
    // Each row of the straightened image follows the lines' course across
    // the text from the middle of its letters, where it keeps its height.
    double middle = 0, total = 0;
    for (const Sample& s : samples) {
        middle += s.x * s.weight;
        total += s.weight;
    }
    middle /= total;
    const RowsCourse rows_course(chains, middle, grey.size(), h);
    if (!rows_course.known())
        return grey;

    // The slope field on a grid of cells a letter's height wide: where lines
    // pass near, theirs; between and beyond them, the smooth course of all
    // the rows.
    const double step = h;
    const int columns = static_cast<int>(std::ceil(grey.cols / step)) + 1;
    const int rows = static_cast<int>(std::ceil(grey.rows / step)) + 1;
    cv::Mat near_sum(rows, columns, CV_64F, cv::Scalar(0)), near_weight = near_sum.clone();
    for (const Sample& s : samples) {
        const int ci = static_cast<int>(std::lround(s.x / step));
        const int cj = static_cast<int>(std::lround(s.y / step));
        for (int j = std::max(0, cj - 3); j <= std::min(rows - 1, cj + 3); ++j)
            for (int i = std::max(0, ci - 3); i <= std::min(columns - 1, ci + 3); ++i) {
                const double dx = (i * step - s.x) / h, dy = (j * step - s.y) / h;
                const double d2 = dx * dx + dy * dy;
                if (d2 >= 9)
                    continue;
                const double w = s.weight * std::exp(-d2 / 4);
                near_sum.at<double>(j, i) += w * s.slope;
                near_weight.at<double>(j, i) += w;
            }
    }
    cv::Mat slope(rows, columns, CV_64F);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double nw = near_weight.at<double>(j, i);
            const double far = rows_course.slope(i * step, j * step);
            // Blended by how much of the near lines there is: a few long
            // stretches' worth (a short one's slope is rough, the letters'
            // own ups and downs in it).
            const double share = std::min(1.0, nw / 200);
            slope.at<double>(j, i) =
                share > 0 ? share * near_sum.at<double>(j, i) / nw + (1 - share) * far : far;
        }

    const int from = std::clamp(static_cast<int>(std::lround(middle / step)), 0, columns - 1);
    cv::Mat from_y(rows, columns, CV_32F), from_x(rows, columns, CV_32F);
    double furthest = 0;
    for (int j = 0; j < rows; ++j) {
        double y = j * step;
        from_y.at<float>(j, from) = static_cast<float>(y);
        for (int i = from + 1; i < columns; ++i) {
            y += sampled(slope, i - 0.5, y / step) * step;
            from_y.at<float>(j, i) = static_cast<float>(y);
        }
        y = j * step;
        for (int i = from - 1; i >= 0; --i) {
            y -= sampled(slope, i + 0.5, y / step) * step;
            from_y.at<float>(j, i) = static_cast<float>(y);
        }
        for (int i = 0; i < columns; ++i) {
            from_x.at<float>(j, i) = static_cast<float>(i * step);
            // How far the rows bend within the text; beyond it they follow
            // the rows' course out of the picture.
            if (near_weight.at<double>(j, i) > 20)
                furthest = std::max(furthest, std::abs(from_y.at<float>(j, i) - j * step));
        }
    }
    // Rows that keep their height to within a third of a letter need no
    // remapping; that would only blur them.
    if (furthest < 0.3 * h)
        return grey;

    cv::Mat map_x(grey.size(), CV_32F), map_y(grey.size(), CV_32F);
    for (int y = 0; y < grey.rows; ++y) {
        float* mx = map_x.ptr<float>(y);
        float* my = map_y.ptr<float>(y);
        const double cy = y / step;
        const int j0 = std::min(static_cast<int>(cy), rows - 1), j1 = std::min(j0 + 1, rows - 1);
        const float fy = static_cast<float>(cy - j0);
        for (int x = 0; x < grey.cols; ++x) {
            const double cx = x / step;
            const int i0 = std::min(static_cast<int>(cx), columns - 1),
                      i1 = std::min(i0 + 1, columns - 1);
            const float fx = static_cast<float>(cx - i0);
            const float top = from_y.at<float>(j0, i0) * (1 - fx) + from_y.at<float>(j0, i1) * fx;
            const float bottom =
                from_y.at<float>(j1, i0) * (1 - fx) + from_y.at<float>(j1, i1) * fx;
            mx[x] = static_cast<float>(x);
            my[x] = top * (1 - fy) + bottom * fy;
        }
    }
    cv::Mat out;
    cv::remap(grey, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    map.then_remapped(from_x, from_y, step);
    return out;
}
