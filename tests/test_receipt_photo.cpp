#include "image/checkimage.h"
#include "image/image_size.h"
#include "image/orientation.h"
#include "image/photo_preparation.h"
#include "image/receipt_photo.h"
#include "image/recognition_progress.h"
#include "parser/module.h"
#include "utils/utils.h"

#include "support/likeness.h"
#include "support/photo_conditions.h"
#include "support/receipt_image.h"
#include "support/receipt_photo.h"

#include <QImage>
#include <QImageReader>
#include <QLineF>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string modules = std::string(SUMTRAIL_SAMPLE_MODULES) + "/";

// The shipped module of each layout.
StoreModule module_for(char layout) {
    switch (layout) {
    case 'A':
        return StoreModule(modules + "common-layout.json");
    case 'B':
        return StoreModule(modules + "three-line-items.json");
    case 'C':
        return StoreModule(modules + "discount-columns.json");
    case 'D':
        return StoreModule(modules + "unit-columns.json");
    default:
        return StoreModule(modules + "numbered-lines.json");
    }
}

class PhotoDir : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string file(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    std::string photo(const PhotoReceipt& receipt, const PhotoKind& kind) const {
        const std::string path =
            file(receipt.name + "-" + kind.name + (kind.jpeg_quality > 0 ? ".jpg" : ".png"));
        save_receipt_photo(receipt, kind, path);
        return path;
    }

    // The paper of the photo at `path` is found in the middle of the frame
    // and straightened to most of it.
    void expect_paper_found(const std::string& path) const;

    QTemporaryDir dir;
};

// The ways a phone sees a receipt. Fonts: Noto Mono and FreeMono print a
// plain zero, DejaVu Sans Mono and Liberation Mono a dotted one, Anonymous Pro
// a slashed one.
PhotoKind scan() {
    PhotoKind k;
    k.name = "scan";
    k.font = "Noto Mono";
    return k;
}

PhotoKind narrow_paper() {
    PhotoKind k = phone();
    k.name = "phone58";
    k.font = "Anonymous Pro";
    k.paper_mm = 58;
    k.text_px = 24;
    k.rotation_deg = -5;
    k.perspective = 0.08;
    k.shadow = 0.3;
    k.blur_px = 1.2;
    k.jpeg_quality = 80;
    k.seed = 3;
    return k;
}

PhotoKind deep_shadow() {
    PhotoKind k = phone();
    k.name = "shadow";
    k.font = "Liberation Mono";
    k.text_px = 30;
    k.rotation_deg = -2;
    k.perspective = 0.05;
    k.shadow = 0.6;
    k.seed = 5;
    return k;
}

PhotoKind bright_table() {
    PhotoKind k = phone();
    k.name = "bright";
    k.font = "FreeMono";
    k.rotation_deg = 3;
    k.perspective = 0.04;
    k.shadow = 0.25;
    k.table_bright = true;
    k.blur_px = 0.8;
    k.noise = 2;
    k.seed = 4;
    return k;
}

// Taken close with a phone of many megapixels: scaled down before the engine.
PhotoKind close_up() {
    PhotoKind k = phone();
    k.name = "closeup";
    k.font = "Noto Mono";
    k.text_px = 64;
    k.rotation_deg = 6;
    k.perspective = 0.07;
    k.shadow = 0.3;
    k.blur_px = 2.0;
    k.jpeg_quality = 88;
    k.seed = 7;
    return k;
}

struct PhotoCase {
    std::string receipt;
    PhotoKind kind;
};

void PrintTo(const PhotoCase& c, std::ostream* out) {
    *out << c.receipt << " as " << c.kind.name;
}

std::string case_name(const ::testing::TestParamInfo<PhotoCase>& info) {
    return info.param.receipt + "_" + info.param.kind.name;
}

class PhotoNumbers : public PhotoDir, public ::testing::WithParamInterface<PhotoCase> {};

// Every price and quantity comes out as printed in the photo's text as Parse
// reads it, each goods line confirmed by its printed sum or by the total.
TEST_P(PhotoNumbers, EveryPriceAndQuantityRight) {
    const PhotoReceipt& receipt = photo_receipt(GetParam().receipt);
    const StoreModule module = module_for(receipt.layout);
    const PhotoText result = ReceiptPhoto(photo(receipt, GetParam().kind)).recognise(&module);
    const ChosenPhotoText read = photo_text_read(result, {&module});
    SCOPED_TRACE(result.variant.describe() + ", put together:\n" + to_utf8(read.text));

    const std::vector<GoodsLine>& lines = read.result.lines;
    ASSERT_EQ(lines.size(), receipt.goods.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(receipt.goods[i].name);
        EXPECT_NEAR(lines[i].goods.get_price_per_unit(), std::stod(receipt.goods[i].price), 0.001);
        EXPECT_NEAR(lines[i].goods.get_quantity(), std::stod(receipt.goods[i].quantity), 0.0001);
        EXPECT_NE(lines[i].confirmation, Confirmation::none);
    }
    EXPECT_TRUE(read.result.unread.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PhotoNumbers,
    ::testing::Values(PhotoCase{"a_two_lines", scan()}, PhotoCase{"a_two_lines", phone()},
                      PhotoCase{"a_two_lines", narrow_paper()},
                      PhotoCase{"a_two_lines", deep_shadow()},
                      PhotoCase{"a_two_lines", bright_table()}, PhotoCase{"a_price_first", phone()},
                      PhotoCase{"a_price_first", narrow_paper()},
                      PhotoCase{"a_price_first", close_up()}, PhotoCase{"b_three_lines", scan()},
                      PhotoCase{"b_three_lines", phone()},
                      PhotoCase{"b_three_lines", narrow_paper()},
                      PhotoCase{"b_three_lines", deep_shadow()}, PhotoCase{"c_discounter", scan()},
                      PhotoCase{"c_discounter", phone()}, PhotoCase{"c_discounter", close_up()},
                      PhotoCase{"d_units", scan()}, PhotoCase{"d_units", phone()},
                      PhotoCase{"d_units", deep_shadow()}, PhotoCase{"d_units", close_up()},
                      PhotoCase{"e_numbered", scan()}, PhotoCase{"e_numbered", phone()},
                      PhotoCase{"e_numbered", deep_shadow()}, PhotoCase{"e_numbered", close_up()}),
    case_name);

// How alike two texts are, 0 to 1: one less their edit distance over the
// longer one's length, in code points, ignoring blanks.
double likeness(const std::string& a, const std::string& b) {
    std::wstring x, y;
    for (wchar_t c : from_utf8(a))
        if (c != L' ')
            x += c;
    for (wchar_t c : from_utf8(b))
        if (c != L' ')
            y += c;
    return likeness_of(x, y);
}

// The place of a line read holds the middle of the line drawn where the two
// run side by side (the engine may read only a part of the line, or the
// paper's edge beside it as a sign), and reaches across it little further
// than the line does.
void expect_on_line(const QRectF& place, const DrawnLine& line, bool only_its_letters) {
    const std::size_t half = line.outline.size() / 2;
    const QPointF along_line = line.outline[half - 1] - line.outline.front();
    const QPointF along = along_line / std::max(1.0, QLineF(QPointF(), along_line).length());
    const double capital = QLineF(line.outline.front(), line.outline.back()).length();
    // The place's reach along the line.
    double first = 1e300, last = -1e300;
    for (const QPointF& corner :
         {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()}) {
        first = std::min(first, QPointF::dotProduct(corner, along));
        last = std::max(last, QPointF::dotProduct(corner, along));
    }
    // The line's middle, point by point: the outline runs along the tops
    // left to right, then back along the baseline.
    std::size_t beside = 0, held = 0;
    for (std::size_t i = 0; i < half; ++i) {
        const QPointF middle = (line.outline[i] + line.outline[line.outline.size() - 1 - i]) / 2;
        const double at = QPointF::dotProduct(middle, along);
        if (at < first + capital || at > last - capital)
            continue;
        ++beside;
        held += place.contains(middle);
    }
    EXPECT_GE(held + 1, beside);
    // Across the line the place is as tall as the line's own box (or as
    // wide, for a line that runs down the photo) and its letters' tails,
    // where nothing beside the line was read with it.
    const QRectF box = line.box();
    if (only_its_letters && std::abs(along.x()) >= std::abs(along.y())) {
        EXPECT_LE(place.height(), box.height() + 3 * capital);
    } else if (only_its_letters) {
        EXPECT_LE(place.width(), box.width() + 3 * capital);
    }
    EXPECT_TRUE(place.intersects(line.box()));
}

struct PlaceCase {
    std::string name;
    PhotoKind kind;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class LinePlaces : public PhotoDir, public ::testing::WithParamInterface<PlaceCase> {};

// Each reading's lines are placed on the photo as the user sees it: the place
// of a line that reads like one the model drew lies on it. Most lines are
// found in some reading, so that this says something. The lines drawn as one stretch of text
// (no wide gap that the engine may split them at) are looked for; most are found in the chosen
// reading.
TEST_P(LinePlaces, EveryLineLiesWhereItWasDrawn) {
    const PhotoReceipt& receipt = photo_receipt("a_two_lines");
    const std::string path =
        file("places" + std::string(GetParam().kind.jpeg_quality ? ".jpg" : ".png"));
    const std::vector<DrawnLine> drawn = save_receipt_photo(receipt, GetParam().kind, path);
    const StoreModule module = module_for('A');
    const PhotoText result = ReceiptPhoto(path).recognise(&module);
    // As the user sees it: turned by its orientation tag.
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QImage seen = reader.read();
    EXPECT_EQ(result.width, seen.width());
    EXPECT_EQ(result.height, seen.height());
    ASSERT_FALSE(result.readings.empty());
    ASSERT_LT(result.chosen, result.readings.size());
    EXPECT_EQ(result.readings[result.chosen].text, result.text);
    // How many of the lines looked for some reading finds.
    std::size_t looked_for = 0, most_found = 0;
    for (const PhotoReading& reading : result.readings) {
        SCOPED_TRACE(reading.variant.describe() + ":\n" + reading.text);
        std::string joined;
        for (const ReadLine& line : reading.lines)
            joined += line.text + "\n";
        EXPECT_EQ(joined, reading.text);
        std::size_t found = 0;
        looked_for = 0;
        for (const DrawnLine& line : drawn) {
            if (line.text.find("   ") != std::string::npos)
                continue;
            ++looked_for;
            const auto best = std::max_element(reading.lines.begin(), reading.lines.end(),
                                               [&](const ReadLine& a, const ReadLine& b) {
                                                   return likeness(a.text, line.text) <
                                                          likeness(b.text, line.text);
                                               });
            if (best == reading.lines.end() || likeness(best->text, line.text) < 0.7)
                continue;
            ++found;
            SCOPED_TRACE(line.text + " read as " + best->text);
            expect_on_line(QRectF(best->left, best->top, best->width, best->height), line,
                           likeness(best->text, line.text) >= 0.9);
        }
        most_found = std::max(most_found, found);
    }
    EXPECT_GE(2 * most_found, looked_for);
}

// On a plain table, whose texture the engine reads no letters in, so that
// each line's place is the place of its letters.
PhotoKind on_plain(PhotoKind kind, int turn = 0) {
    kind.surface = Surface::plain;
    if (turn != 0)
        kind.turn = turn;
    return kind;
}

INSTANTIATE_TEST_SUITE_P(
    Photos, LinePlaces,
    ::testing::Values(
        PlaceCase{"on_a_table", on_plain(phone())},
        PlaceCase{"large_text", on_plain(photo_kind(photo_condition("large text"), 11))},
        PlaceCase{"small_text", on_plain(photo_kind(photo_condition("small text"), 15))},
        PlaceCase{"curled", on_plain(photo_kind(photo_condition("curled"), 12))},
        PlaceCase{"crumpled", on_plain(photo_kind(photo_condition("crumpled"), 17))},
        PlaceCase{"sideways", on_plain(phone(), 90)},
        PlaceCase{"upside_down", on_plain(photo_kind(photo_condition("everyday"), 16), 180)},
        PlaceCase{"orientation_tag",
                  [] {
                      PhotoKind k = on_plain(photo_kind(photo_condition("orientation tag"), 13));
                      k.exif_orientation = 6;
                      return k;
                  }()},
        PlaceCase{"screenshot", photo_kind(photo_condition("screenshot"), 14)}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// The text the user sees is the chosen variant's, repaired: Latin look-alikes
// and the quantity line's signs mended, each change marked.
TEST_F(PhotoDir, RepairsTheChosenText) {
    const StoreModule module = module_for('C');
    const PhotoText result =
        ReceiptPhoto(photo(photo_receipt("c_discounter"), phone())).recognise(&module);
    const std::string repaired = to_utf8(result.repair.text);
    SCOPED_TRACE(result.text + "\nrepaired:\n" + repaired);
    EXPECT_NE(repaired, result.text);
    EXPECT_FALSE(result.repair.changed.empty());
    for (const TextMatch& change : result.repair.changed)
        EXPECT_LE(change.end(), result.repair.text.size());
    EXPECT_EQ(result.repair.lines_not_adding_up, std::size_t{0});
    ASSERT_TRUE(result.evaluation);
    EXPECT_EQ(result.evaluation->reading.goods.size(), 3u);
}

// On a dark table, under a deep shadow (no brightness parts paper from
// table there), on a table as bright as the paper (its colour does), on one
// a little darker under uneven light (the paper's edge does), on a patterned
// carpet, on a checked cloth whose white checks are as bright as the paper,
// and held in a hand.
TEST_F(PhotoDir, FindsAndStraightensThePaperOnATable) {
    for (const PhotoKind& kind :
         {phone(), deep_shadow(), bright_table(), photo_kind(photo_condition("bright table"), 301),
          photo_kind(photo_condition("carpet"), 31), photo_kind(photo_condition("tablecloth"), 33),
          photo_kind(photo_condition("tablecloth"), 301),
          photo_kind(photo_condition("in a hand"), 34)}) {
        SCOPED_TRACE(kind.name);
        expect_paper_found(photo(photo_receipt("a_two_lines"), kind));
    }
}

void PhotoDir::expect_paper_found(const std::string& path) const {
    const cv::Mat bgr = load_photo(path);
    const auto corners = find_paper(bgr);
    ASSERT_TRUE(corners);
    // The paper lies in the middle with table all around.
    for (const cv::Point2f& p : *corners) {
        EXPECT_GT(p.x, bgr.cols * 0.02);
        EXPECT_LT(p.x, bgr.cols * 0.98);
        EXPECT_GT(p.y, bgr.rows * 0.02);
        EXPECT_LT(p.y, bgr.rows * 0.98);
    }
    const cv::Mat paper = straighten(bgr, *corners);
    // 80 mm paper as long as the receipt: taller than wide, most of the frame.
    EXPECT_GT(paper.cols, bgr.cols * 0.6);
    EXPECT_GT(paper.rows, bgr.rows * 0.6);
}

// No paper edge in a scan of the paper alone: the whole frame is kept.
TEST_F(PhotoDir, FindsNoPaperWhereNoneStandsOut) {
    const std::string scan_path = file("scan.png");
    save_png(render_receipt(long_receipt()), scan_path);
    EXPECT_FALSE(find_paper(load_photo(scan_path)));
}

TEST_F(PhotoDir, MeasuresTheSlopeAndTheTextHeight) {
    const std::string path = file("receipt.png");
    save_png(render_receipt(long_receipt(), 0, 40), path);
    cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    // DejaVu Sans capitals stand at 0.73 of the pixel size.
    const auto height = text_height(grey);
    ASSERT_TRUE(height);
    EXPECT_NEAR(*height, 0.73 * 40, 4);

    for (const double degrees : {-6.0, 3.5}) {
        SCOPED_TRACE(degrees);
        const cv::Mat turned = rotated(grey, degrees);
        EXPECT_NEAR(skew_angle(turned), -degrees, 0.3);
        EXPECT_NEAR(skew_angle(rotated(turned, skew_angle(turned))), 0, 0.3);
    }
}

// Noise all over a large image passes for text that needs no scaling; the
// engines still get no more pixels than their limit.
TEST_F(PhotoDir, GivesTheEnginesAtMostTheirPixels) {
    cv::Mat noise(4000, 3600, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    const PreparedPhoto photo = prepare_photo(noise);
    EXPECT_LE(static_cast<double>(photo.frame.total()), max_recognised_pixels * 1.001);
    // Deskewing may widen it by the corners it turns in.
    EXPECT_LE(static_cast<double>(photo.frame_flat.total()), max_recognised_pixels * 1.25);
    EXPECT_LT(photo.scale, 1.0);
}

struct TurnCase {
    std::string receipt;
    PhotoKind kind;
};

void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.receipt << " as " << c.kind.name << " turned " << c.kind.turn;
}

class Orientation : public PhotoDir, public ::testing::WithParamInterface<TurnCase> {};

// A receipt photographed sideways or upside down is turned upright by its
// pixels alone; an upright one stays as it is.
TEST_P(Orientation, TurnsThePhotoUpright) {
    const std::string path = photo(photo_receipt(GetParam().receipt), GetParam().kind);
    cv::Mat grey;
    cv::cvtColor(load_photo(path), grey, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(upright_turn(grey), (360 - GetParam().kind.turn) % 360);
}

std::vector<TurnCase> turn_cases() {
    std::vector<TurnCase> out;
    for (const int turn : {0, 90, 180, 270}) {
        PhotoKind on_table = phone();
        on_table.turn = turn;
        out.push_back({"a_two_lines", on_table});
        PhotoKind thermal = photo_kind(photo_condition("everyday"), 40 + turn);
        thermal.turn = turn;
        out.push_back({"three-line-items-fuel", thermal});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Turns, Orientation, ::testing::ValuesIn(turn_cases()),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             std::string name = info.param.receipt + "_" + info.param.kind.name +
                                                "_" + std::to_string(info.param.kind.turn);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The grey of the print's strokes: the darkest tenth of the pixels darker
// than the paper, where print is.
int ink_level(const cv::Mat& grey) {
    std::vector<uchar> dark;
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            if (grey.at<uchar>(y, x) < 200)
                dark.push_back(grey.at<uchar>(y, x));
    if (dark.empty())
        return 255;
    std::nth_element(dark.begin(), dark.begin() + dark.size() / 10, dark.end());
    return dark[dark.size() / 10];
}

// Small print reaches the engine at the height it reads well; faint print
// reaches it dark, on paper still white.
TEST_F(PhotoDir, EnlargesSmallTextAndStrengthensFaintPrint) {
    PhotoKind small = photo_kind(photo_condition("everyday"), 21);
    small.text_px = 11;
    const PreparedPhoto enlarged =
        prepare_photo(load_photo(photo(photo_receipt("a_two_lines"), small)));
    ASSERT_TRUE(enlarged.text_height);
    EXPECT_NEAR(*enlarged.text_height, 11, 2);
    const cv::Mat& read = enlarged.paper_flat.empty() ? enlarged.frame_flat : enlarged.paper_flat;
    const std::optional<double> height = text_height(read);
    ASSERT_TRUE(height);
    EXPECT_NEAR(*height, enlarged_text_height, 4);

    PhotoKind faded = photo_kind(photo_condition("faded"), 22);
    faded.fade = 0.65;
    const cv::Mat bgr = load_photo(photo(photo_receipt("a_two_lines"), faded));
    const PreparedPhoto prepared = prepare_photo(bgr);
    const cv::Mat& paper = prepared.paper_flat.empty() ? prepared.frame_flat : prepared.paper_flat;
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat flat = flatten_lighting(grey, prepared.text_height.value_or(min_text_height));
    EXPECT_GT(ink_level(flat), strong_ink + 40);
    EXPECT_LE(ink_level(paper), strong_ink + 20);
    // The paper's own white stays white.
    cv::Mat bright;
    cv::reduce(paper.reshape(1, 1), bright, 1, cv::REDUCE_AVG);
    EXPECT_GT(bright.at<uchar>(0, 0), 200);
}

TEST_F(PhotoDir, FlatteningLiftsAShadowToWhite) {
    const cv::Mat bgr = load_photo(photo(photo_receipt("e_numbered"), deep_shadow()));
    const auto corners = find_paper(bgr);
    cv::Mat grey;
    cv::cvtColor(corners ? straighten(bgr, *corners) : bgr, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat flat = flatten_lighting(grey, text_height(grey).value_or(min_text_height));
    // The background of the brightest and the darkest quarter of the paper
    // ends up alike.
    const auto background = [](const cv::Mat& image, cv::Rect r) {
        cv::Mat part = image(r).clone().reshape(1, 1);
        cv::sort(part, part, cv::SORT_ASCENDING);
        return part.at<uchar>(0, part.cols * 3 / 4);
    };
    const cv::Rect top_left(0, 0, grey.cols / 2, grey.rows / 2);
    const cv::Rect bottom_right(grey.cols / 2, grey.rows / 2, grey.cols / 2, grey.rows / 2);
    EXPECT_GT(std::abs(background(grey, top_left) - background(grey, bottom_right)), 40);
    EXPECT_LT(std::abs(background(flat, top_left) - background(flat, bottom_right)), 12);
}

TEST_F(PhotoDir, WarnsWhenTheTextIsTooSmall) {
    PhotoKind coarse = phone();
    coarse.text_px = 12;
    const PhotoText small =
        ReceiptPhoto(photo(photo_receipt("e_numbered"), coarse)).recognise(nullptr);
    ASSERT_TRUE(small.text_height);
    EXPECT_LT(*small.text_height, min_text_height);
    EXPECT_TRUE(small.too_coarse);

    const PhotoText fine =
        ReceiptPhoto(photo(photo_receipt("e_numbered"), phone())).recognise(nullptr);
    EXPECT_FALSE(fine.too_coarse);
}

// Without a module, or with one that finds nothing, the text is the plain
// variant's: the engine's defaults on the whole frame.
// Thrifty reads the photo one way first and more ways only where that could
// be bettered; it must choose what reading every way at once chooses.
TEST_F(PhotoDir, ThriftyChoosesWhatThoroughChooses) {
    for (const char* name : {"a_two_lines", "e_numbered", "c_discounter"}) {
        SCOPED_TRACE(name);
        const PhotoReceipt& receipt = photo_receipt(name);
        const StoreModule own = module_for(receipt.layout);
        const StoreModule other = module_for(receipt.layout == 'A' ? 'E' : 'A');
        const std::vector<const StoreModule*> modules = {&other, &own};
        const std::string path = photo(receipt, phone());
        const PhotoText thorough = ReceiptPhoto(path).recognise(modules, nullptr);
        const PhotoText thrifty =
            ReceiptPhoto(path).recognise(modules, nullptr, PhotoEffort::thrifty);
        EXPECT_EQ(thrifty.variant.describe(), thorough.variant.describe());
        EXPECT_EQ(thrifty.module, thorough.module);
        EXPECT_EQ(thrifty.repair.text, thorough.repair.text);
    }
}

// Thorough reads the other variants only where the first round's text does
// not read whole: on a clear photo the first round gives every goods line
// adding up to the total; where the printed total contradicts the goods,
// every variant is read and the text is chosen among all of them.
TEST_F(PhotoDir, TheSparesAreReadOnlyWhereTheFirstRoundDoesNotReadWhole) {
    const StoreModule module = module_for('E');
    const std::vector<const StoreModule*> modules = {&module};
    PhotoReceipt receipt = photo_receipt("e_numbered");
    const std::string clear_path = photo(receipt, phone());
    receipt.name += "-short";
    receipt.rows.back().right = "=694.00";
    const std::string short_path = photo(receipt, phone());
    for (const PhotoEffort effort : {PhotoEffort::thorough, PhotoEffort::thrifty}) {
        SCOPED_TRACE(effort == PhotoEffort::thorough ? "thorough" : "thrifty");
        const PhotoText clear = ReceiptPhoto(clear_path).recognise(modules, nullptr, effort);
        ASSERT_TRUE(clear.paper_found);
        // The paper's first variant, and the plain one where that alone
        // does not read whole.
        ASSERT_FALSE(clear.readings.empty());
        EXPECT_LE(clear.readings.size(), 2u);
        EXPECT_EQ(clear.readings[0].variant.describe(), ReceiptPhoto::variants()[0].describe());
        if (clear.readings.size() > 1) {
            EXPECT_EQ(clear.readings[1].variant.describe(),
                      ReceiptPhoto::variants().back().describe());
        }
        const ReceiptResult whole = photo_text_read(clear, modules).result;
        EXPECT_EQ(whole.verdict(), Verdict::adds_up);
        EXPECT_EQ(whole.lines.size(), receipt.goods.size());

        const PhotoText short_of_total =
            ReceiptPhoto(short_path).recognise(modules, nullptr, effort);
        EXPECT_EQ(short_of_total.readings.size(), ReceiptPhoto::variants().size());
        const ReceiptResult read = photo_text_read(short_of_total, modules).result;
        EXPECT_EQ(read.verdict(), Verdict::does_not_add_up);
        // The bread's quantity 1 checks nothing once the goods miss the total.
        EXPECT_EQ(read.lines.size(), receipt.goods.size());
        EXPECT_EQ(read.confirmed_by_nothing(), 1u);
        EXPECT_TRUE(read.unread.empty());
    }
}

// A photo that is only the paper has no paper to find: the paper's spare
// variant then reads the whole frame softened, where the first round does
// not read the photo whole (here the printed total contradicts the goods).
TEST_F(PhotoDir, WithoutThePaperASpareReadsTheFrameSoftened) {
    const StoreModule module = module_for('E');
    PhotoReceipt receipt = photo_receipt("e_numbered");
    receipt.rows.back().right = "=694.00";
    PhotoKind kind = phone();
    kind.paper_only = true;
    const PhotoText text = ReceiptPhoto(photo(receipt, kind)).recognise(&module);
    ASSERT_FALSE(text.paper_found);
    std::vector<std::string> read;
    for (const PhotoReading& reading : text.readings)
        read.push_back(reading.variant.describe());
    EXPECT_NE(std::find(read.begin(), read.end(),
                        "whole frame, flattened, mode 6, rus+eng, global threshold, softened"),
              read.end());
    EXPECT_TRUE(std::none_of(read.begin(), read.end(),
                             [](const std::string& d) { return d.rfind("paper", 0) == 0; }));
}

// Where no module reads a variant's text and no reading reads whole (here
// the printed total contradicts the goods), the text is the plain variant's.
TEST_F(PhotoDir, FallsBackToThePlainVariant) {
    PhotoReceipt receipt = photo_receipt("b_three_lines");
    receipt.rows.back().right = "≡2199.50";
    const std::string path = photo(receipt, phone());
    const PhotoVariant& plain = ReceiptPhoto::variants().back();
    EXPECT_FALSE(plain.prepared);
    EXPECT_EQ(plain.page_mode, 3);
    EXPECT_EQ(plain.languages, "rus");

    const PhotoText unread = ReceiptPhoto(path).recognise(nullptr);
    EXPECT_EQ(unread.variant.describe(), plain.describe());
    EXPECT_FALSE(unread.evaluation);
    EXPECT_FALSE(unread.text.empty());
    EXPECT_EQ(unread.text.find("\n\n"), std::string::npos);
    EXPECT_NE(unread.text.front(), '\n');

    const StoreModule other = module_for('D');
    const PhotoText misread = ReceiptPhoto(path).recognise(&other);
    EXPECT_EQ(misread.variant.describe(), plain.describe());
    EXPECT_EQ(misread.text, unread.text);
}

TEST_F(PhotoDir, ReadsTheTotalFromTheQrCode) {
    const std::string payload =
        "t=20240315T1242&s=649.00&fn=7380440700076549&i=41237&fp=2771062522&n=1";
    const std::string path = file("code.png");
    save_png(receipt_with_qr_code(printed_lines(photo_receipt("e_numbered"), 80), payload), path);
    const StoreModule module = module_for('E');
    const PhotoText result = ReceiptPhoto(path).recognise(&module);
    EXPECT_EQ(result.qr_code, payload);
    EXPECT_EQ(result.code_total_kopecks, 64900);
    ASSERT_TRUE(result.evaluation);
    EXPECT_EQ(result.evaluation->receipt_total_kopecks, 64900);
}

// What `run` writes to the process's standard error, from any of its
// threads.
std::string standard_error_of(const std::function<void()>& run) {
    std::fflush(stderr);
    QTemporaryFile file;
    if (!file.open())
        throw std::runtime_error("no temporary file for standard error");
    const int saved = dup(2);
    dup2(file.handle(), 2);
    try {
        run();
    } catch (...) {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        throw;
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    file.seek(0);
    return file.readAll().toStdString();
}

struct MessageCase {
    std::string name;
    std::function<void(const std::string& path)> recognise;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

class EngineMessages : public PhotoDir, public ::testing::WithParamInterface<MessageCase> {};

// The engine tells standard error the resolution it guesses for an image
// that states none; the plain call and photo mode's engines side by side
// keep all it says from the user. (Under ctest each case runs in a process
// of its own, so each shows its own call silencing the engine.)
TEST_P(EngineMessages, NeverReachStandardError) {
    const std::string path = file("image.png");
    save_png(render_receipt(long_receipt()), path);
    EXPECT_EQ(standard_error_of([&] { GetParam().recognise(path); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Recognitions, EngineMessages,
    ::testing::Values(
        MessageCase{"plain", [](const std::string& p) { CheckImage(p).parse_text(); }},
        MessageCase{"photo", [](const std::string& p) { ReceiptPhoto(p).recognise(nullptr); }}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// Left to itself, the engine does write them: in a process of its own, which
// no recognition above has silenced, its automatic page layout (as the plain
// call and two of photo mode's variants use) on the receipt.
TEST(EngineMessagesDeathTest, TheEngineWritesThemOfItself) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QImage image =
                render_receipt(long_receipt()).convertToFormat(QImage::Format_Grayscale8);
            tesseract::TessBaseAPI engine;
            engine.Init(nullptr, "rus", tesseract::OEM_LSTM_ONLY);
            engine.SetPageSegMode(tesseract::PSM_AUTO);
            engine.SetImage(image.constBits(), image.width(), image.height(), 1,
                            image.bytesPerLine());
            engine.Recognize(nullptr);
            engine.End();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Estimating resolution");
}

// The progress the window polls: it only grows, ends at 100, and a cancel
// from the watching thread ends the recognition with its own exception.
class Progress : public PhotoDir {
protected:
    std::string path() {
        const std::string p = file("receipt.png");
        if (!fs::exists(p))
            save_png(render_receipt(long_receipt()), p);
        return p;
    }

    // Runs `recognise` on a worker thread while this one polls `progress`.
    std::vector<int> polled(RecognitionProgress& progress, const std::function<void()>& recognise) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            recognise();
            done = true;
        });
        std::vector<int> seen;
        while (!done) {
            seen.push_back(progress.percent());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        worker.join();
        seen.push_back(progress.percent());
        return seen;
    }
};

TEST_F(Progress, CheckImageReportsAndGivesThePlainText) {
    const CheckImage image(path());
    RecognitionProgress progress;
    std::string text;
    const std::vector<int> seen = polled(progress, [&] { text = image.parse_text(progress); });
    EXPECT_EQ(text, image.parse_text());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(Progress, ReceiptPhotoReports) {
    RecognitionProgress progress;
    PhotoText result;
    const std::vector<int> seen =
        polled(progress, [&] { result = ReceiptPhoto(path()).recognise(nullptr, &progress); });
    EXPECT_FALSE(result.text.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(Progress, CancelEndsEitherRecognition) {
    const std::string p = path();
    const std::vector<std::pair<const char*, std::function<void(RecognitionProgress&)>>> runs = {
        {"CheckImage", [&](RecognitionProgress& progress) { CheckImage(p).parse_text(progress); }},
        {"ReceiptPhoto",
         [&](RecognitionProgress& progress) { ReceiptPhoto(p).recognise(nullptr, &progress); }},
    };
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        // Asked before it starts.
        RecognitionProgress early;
        early.cancel();
        EXPECT_THROW(run(early), RecognitionCancelled);

        // Asked from the watching thread once the engine is under way.
        RecognitionProgress progress;
        std::atomic<bool> cancelled{false}, ended{false};
        std::thread worker([&] {
            try {
                run(progress);
            } catch (const RecognitionCancelled&) {
                cancelled = true;
            }
            ended = true;
        });
        // The engine reports once it recognises words, after the layout.
        while (!ended && (progress.percent() == 0 || progress.percent() == 10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        progress.cancel();
        worker.join();
        EXPECT_TRUE(cancelled);
    }
}

} // namespace
