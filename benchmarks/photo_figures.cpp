// How well receipt photo mode reads the photo model's receipts: every
// arrangement of goods lines in every condition of photo, split into a tuning
// part and a held-back part (other receipts, other seeds), and a fresh part:
// the held-back receipts photographed with seeds first drawn after the last
// change was made, so that no change has seen them. For each condition,
// arrangement and part it prints how many of the printed prices and
// quantities photo mode reads right as a user reads the photo (the window's
// recognition and Parse, sumtrail-parse --photo): with the receipt's own
// shipped module, and with the automatic reading where no shipped module
// reads it (the figures for the receipts with a module of their own leave
// those out); and how many goods lines came out with a wrong number, among
// them how many were presented as confirmed. Beside that, what recognition gives
// whatever the module makes of it: the share of the goods lines whose
// printed numbers (price, quantity, sum) all stand right within three lines
// of the chosen reading, of the best reading, and of some reading, which is
// what a choice line by line among the readings could have.
//
//   ./build/benchmarks/photo_figures [--part tuning|held-back|fresh|all]
//       [--condition NAME]... [--arrangement NAME]... [--plain] [--save DIR]
//       [--verbose]
//
// --plain also reads each photo with one plain engine call and the same
// modules, for comparison; --save keeps the photos; --verbose prints every
// photo's figures and the text of those that lose numbers.

#include "check/receipt_code.h"
#include "image/checkimage.h"
#include "image/receipt_photo.h"
#include "image/recognition_api.h"
#include "parser/module.h"
#include "reading/evaluation.h"
#include "reading/receipt_reader.h"
#include "utils/utils.h"

#include "support/likeness.h"
#include "support/photo_conditions.h"

#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string modules_dir = std::string(SUMTRAIL_SOURCE_DIR) + "/modules/stores/";

struct Options {
    std::set<std::string> parts = {"tuning", "held-back"};
    std::set<std::string> conditions;
    std::set<std::string> arrangements;
    bool plain = false;
    bool verbose = false;
    std::string save;
};

// A goods line as read, and whether the reading confirms it by its own sum.
struct ReadLine {
    std::string name;
    double price = 0;
    double quantity = 0;
    bool confirmed = false;
};

struct Score {
    std::vector<std::string> wrong; // the wrong lines, described
    int photos = 0;
    int printed = 0; // prices and quantities printed
    int right = 0;
    int wrong_lines = 0;
    int wrong_confirmed = 0;
    int no_goods = 0; // photos that gave no goods at all
    // What recognition gives, whatever the module makes of it: of the goods
    // lines, how many have all their printed numbers right within three
    // lines of the chosen reading's repaired text, of the reading's with most
    // of them, and of some reading's.
    int in_text = 0;
    int in_chosen = 0;
    int in_best = 0; // in the reading that holds most of them
    int in_some = 0;

    Score& operator+=(const Score& s) {
        in_text += s.in_text;
        in_best += s.in_best;
        in_chosen += s.in_chosen;
        in_some += s.in_some;
        wrong.insert(wrong.end(), s.wrong.begin(), s.wrong.end());
        photos += s.photos;
        printed += s.printed;
        right += s.right;
        wrong_lines += s.wrong_lines;
        wrong_confirmed += s.wrong_confirmed;
        no_goods += s.no_goods;
        return *this;
    }
};

std::optional<long long> code_total(const std::optional<std::string>& code) {
    try {
        if (code)
            return ReceiptCode::parse(*code).total_kopecks;
    } catch (const std::exception&) {
        // Not a receipt's code.
    }
    return std::nullopt;
}

// The goods lines as the window and sumtrail-parse present them.
std::vector<ReadLine> read_lines(const ReceiptResult& result) {
    std::vector<ReadLine> out;
    for (const GoodsLine& line : result.lines)
        out.push_back({line.goods.get_name(), line.goods.get_price_per_unit(),
                       line.goods.get_quantity(), line.confirmation != Confirmation::none});
    return out;
}

// How alike two names are, 0 to 1: one less the edit distance over the
// longer length, in code points, letters compared without case.
double name_likeness(const std::string& a, const std::string& b) {
    return likeness_of(QString::fromStdString(a).toUpper().toStdWString(),
                       QString::fromStdString(b).toUpper().toStdWString());
}

bool same_price(double a, double b) {
    return std::abs(a - b) < 0.005;
}
bool same_quantity(double a, double b) {
    return std::abs(a - b) < 0.0005;
}

// The printed goods and the read lines paired in order, each pair sharing a
// number or a name like enough, the pairing that agrees most.
Score scored(const std::vector<PrintedGoods>& printed, const std::vector<ReadLine>& read) {
    const std::size_t n = printed.size(), m = read.size();
    const auto pair_score = [&](std::size_t i, std::size_t j) {
        const bool price = same_price(std::stod(printed[i].price), read[j].price);
        const bool quantity = same_quantity(std::stod(printed[i].quantity), read[j].quantity);
        const double name = name_likeness(printed[i].name, read[j].name);
        return (price || quantity || name > 0.5) ? 2.0 * price + 2.0 * quantity + name : -1.0;
    };
    std::vector<std::vector<double>> best(n + 1, std::vector<double>(m + 1, 0));
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            best[i][j] = std::max(best[i - 1][j], best[i][j - 1]);
            const double s = pair_score(i - 1, j - 1);
            if (s >= 0)
                best[i][j] = std::max(best[i][j], best[i - 1][j - 1] + s);
        }
    Score score;
    score.photos = 1;
    score.printed = static_cast<int>(2 * n);
    score.no_goods = read.empty() ? 1 : 0;
    std::vector<bool> paired(m, false);
    for (std::size_t i = n, j = m; i > 0 && j > 0;) {
        const double s = pair_score(i - 1, j - 1);
        if (s >= 0 && best[i][j] == best[i - 1][j - 1] + s) {
            paired[j - 1] = true;
            const bool price = same_price(std::stod(printed[i - 1].price), read[j - 1].price);
            const bool quantity =
                same_quantity(std::stod(printed[i - 1].quantity), read[j - 1].quantity);
            score.right += price + quantity;
            if (!price || !quantity) {
                ++score.wrong_lines;
                score.wrong_confirmed += read[j - 1].confirmed;
                char line[256];
                std::snprintf(line, sizeof line, "%s %s x %s read as %.2f x %.3f%s",
                              printed[i - 1].name.c_str(), printed[i - 1].price.c_str(),
                              printed[i - 1].quantity.c_str(), read[j - 1].price,
                              read[j - 1].quantity, read[j - 1].confirmed ? ", confirmed" : "");
                score.wrong.push_back(line);
            }
            --i;
            --j;
        } else if (best[i][j] == best[i - 1][j]) {
            --i;
        } else {
            --j;
        }
    }
    // A line that stands for no printed goods line is wrong in every number.
    for (std::size_t j = 0; j < m; ++j) {
        if (!paired[j]) {
            ++score.wrong_lines;
            score.wrong_confirmed += read[j].confirmed;
            char line[256];
            std::snprintf(line, sizeof line, "no printed line: %s %.2f x %.3f%s",
                          read[j].name.c_str(), read[j].price, read[j].quantity,
                          read[j].confirmed ? ", confirmed" : "");
            score.wrong.push_back(line);
        }
    }
    return score;
}

// Whether `number` stands in `text` as a number of its own, a decimal comma
// taken for a point.
bool stands_in(const std::string& text, const std::string& number) {
    for (std::size_t at = text.find(number); at != std::string::npos;
         at = text.find(number, at + 1)) {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const bool before = at > 0 && (digit(text[at - 1]) ||
                                       (at > 1 && text[at - 1] == '.' && digit(text[at - 2])));
        const std::size_t end = at + number.size();
        const bool after = end < text.size() &&
                           (digit(text[end]) ||
                            (text[end] == '.' && end + 1 < text.size() && digit(text[end + 1])));
        if (!before && !after)
            return true;
    }
    return false;
}

std::string with_points(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// The numbers a goods line prints, that a recognised text should hold: its
// price and quantity where the receipt prints them (not a price that only the
// sum implies, nor a bare "1", which any text holds) and its sum.
std::vector<std::string> printed_numbers(const PhotoReceipt& receipt, const PrintedGoods& goods) {
    std::string printed;
    for (const PrintedRow& row : receipt.rows)
        printed += with_points(row.left) + " " + with_points(row.right) + "\n";
    char sum[32];
    std::snprintf(sum, sizeof sum, "%.2f",
                  std::round(std::stod(goods.price) * std::stod(goods.quantity) * 100) / 100);
    std::vector<std::string> out;
    for (const std::string& number : {goods.price, goods.quantity, std::string(sum)})
        if (number != "1" && stands_in(printed, with_points(number)) &&
            std::find(out.begin(), out.end(), with_points(number)) == out.end())
            out.push_back(with_points(number));
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (const char c : with_points(text)) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

// Whether every number the goods line prints stands in `lines`, on one line
// or on up to three lines in a row, as the layouts print a goods line.
bool readable(const std::vector<std::string>& lines, const std::vector<std::string>& numbers) {
    for (std::size_t first = 0; first < lines.size(); ++first) {
        std::string window;
        for (std::size_t i = first; i < std::min(lines.size(), first + 3); ++i)
            window += lines[i] + "\n";
        if (std::all_of(numbers.begin(), numbers.end(),
                        [&](const std::string& n) { return stands_in(window, n); }))
            return true;
    }
    return false;
}

// How many of the receipt's goods lines a chooser line by line could have:
// those readable in the chosen reading, in the reading with most of them,
// and in some reading.
void count_readable(Score& score, const PhotoReceipt& receipt, const std::string& chosen,
                    const std::vector<std::string>& readings) {
    const std::vector<std::string> chosen_lines = lines_of(chosen);
    std::vector<std::vector<std::string>> all;
    for (const std::string& r : readings)
        all.push_back(lines_of(r));
    std::vector<int> per_reading(all.size(), 0);
    for (const PrintedGoods& goods : receipt.goods) {
        const std::vector<std::string> numbers = printed_numbers(receipt, goods);
        ++score.in_text;
        score.in_chosen += readable(chosen_lines, numbers);
        bool some = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool in = readable(all[i], numbers);
            per_reading[i] += in;
            some = some || in;
        }
        score.in_some += some;
    }
    if (!per_reading.empty())
        score.in_best += *std::max_element(per_reading.begin(), per_reading.end());
}

std::string file_name(std::string name) {
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

struct Photo {
    const PhotoReceipt* receipt;
    const PhotoCondition* condition;
    std::uint32_t seed;
    std::string part;
};

// Every arrangement in every condition, one photo each; the receipt of each
// arrangement changes from condition to condition.
std::vector<Photo> photo_set(const std::string& part, const Options& options) {
    std::map<std::string, std::vector<const PhotoReceipt*>> by_arrangement;
    for (const PhotoReceipt& r : photo_receipts())
        if (r.held_back == (part != "tuning"))
            by_arrangement[r.arrangement].push_back(&r);
    const std::uint32_t base = part == "fresh" ? 1020000 : part == "held-back" ? 700000 : 100000;
    std::vector<Photo> out;
    const std::vector<PhotoCondition>& conditions = photo_conditions();
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        if (!options.conditions.empty() && options.conditions.count(conditions[c].name) == 0)
            continue;
        std::size_t a = 0;
        for (const auto& [arrangement, receipts] : by_arrangement) {
            ++a;
            if (!options.arrangements.empty() && options.arrangements.count(arrangement) == 0)
                continue;
            const PhotoReceipt* receipt = receipts[(c + a) % receipts.size()];
            out.push_back(
                {receipt, &conditions[c], base + static_cast<std::uint32_t>(c * 100 + a), part});
        }
    }
    return out;
}

void print_row(const char* what, const std::string& name, const Score& s) {
    const auto share = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("  %-8s %-26s %3d photos  %4d of %4d numbers right (%5.1f%%)  %3d wrong lines, %3d "
                "of them confirmed  %2d without goods",
                what, name.c_str(), s.photos, s.right, s.printed, share(s.right, s.printed),
                s.wrong_lines, s.wrong_confirmed, s.no_goods);
    if (s.in_text > 0)
        std::printf("  | lines readable: chosen %5.1f%%, best reading %5.1f%%, some %5.1f%%",
                    share(s.in_chosen, s.in_text), share(s.in_best, s.in_text),
                    share(s.in_some, s.in_text));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    // Drawing the receipts needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--part") {
            const std::string part = value();
            options.parts = part == "all" ? std::set<std::string>{"tuning", "held-back", "fresh"}
                                          : std::set<std::string>{part};
        } else if (arg == "--condition") {
            options.conditions.insert(value());
        } else if (arg == "--arrangement") {
            options.arrangements.insert(value());
        } else if (arg == "--plain") {
            options.plain = true;
        } else if (arg == "--save") {
            options.save = value();
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    QTemporaryDir temporary;
    const std::string dir = options.save.empty() ? temporary.path().toStdString() : options.save;
    std::filesystem::create_directories(dir);

    const RecognitionApi& api = *sumtrail_recognition_entry(SUMTRAIL_RECOGNITION_API_ID);
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& part :
         {std::string("tuning"), std::string("held-back"), std::string("fresh")}) {
        if (options.parts.count(part) == 0)
            continue;
        std::map<std::string, Score> by_condition, by_arrangement, plain_by_condition;
        Score all, plain_all, with_module, plain_with_module;
        for (const Photo& photo : photo_set(part, options)) {
            const PhotoKind kind = photo_kind(*photo.condition, photo.seed);
            const std::string path = dir + "/" + part + "-" + file_name(photo.condition->name) +
                                     "-" + photo.receipt->name +
                                     (kind.jpeg_quality > 0 ? ".jpg" : ".png");
            save_receipt_photo(*photo.receipt, kind, path);
            // As a user reads it: with the receipt's own module, else with
            // the automatic reading.
            const std::string module_path =
                photo.receipt->module.empty() ? "" : modules_dir + photo.receipt->module;
            const StoreChoice store = photo.receipt->module.empty()
                                          ? StoreChoice::automatic()
                                          : StoreChoice::one(StoreModule(module_path));
            Score score;
            std::string text;
            try {
                const PhotoOutcome read = api.recognise_photo(path, module_path, nullptr, false);
                if (read.status != RecognitionStatus::ok)
                    throw std::runtime_error(read.message);
                const ReceiptResult result = read_receipt_text(
                    {from_utf8(read.repaired_text), code_total(read.qr_code), true, true}, store);
                text = read.repaired_text + "\n[" + read.variant + "; " +
                       std::to_string(read.lines_from_others) + " lines from other readings]";
                score = scored(photo.receipt->goods, read_lines(result));
                std::vector<std::string> readings;
                for (const ReadingOutcome& reading : read.readings)
                    readings.push_back(reading.text);
                count_readable(score, *photo.receipt, read.repaired_text, readings);
            } catch (const std::exception& e) {
                text = std::string("failed: ") + e.what();
                score = scored(photo.receipt->goods, {});
                count_readable(score, *photo.receipt, "", {});
            }
            by_condition[photo.condition->name] += score;
            by_arrangement[photo.receipt->arrangement] += score;
            all += score;
            if (!photo.receipt->module.empty())
                with_module += score;
            if (options.plain) {
                Score plain;
                try {
                    const RecognitionOutcome read = api.recognise_text(path, nullptr);
                    plain =
                        scored(photo.receipt->goods,
                               read_lines(read_receipt_text(
                                   {from_utf8(read.text), code_total(read.code.code), false, true},
                                   store)));
                } catch (const std::exception&) {
                    plain = scored(photo.receipt->goods, {});
                }
                plain_by_condition[photo.condition->name] += plain;
                plain_all += plain;
                if (!photo.receipt->module.empty())
                    plain_with_module += plain;
            }
            if (options.verbose) {
                std::printf("%s %-16s %-30s %d/%d right, %d wrong (%d confirmed)\n", part.c_str(),
                            photo.condition->name.c_str(), photo.receipt->name.c_str(), score.right,
                            score.printed, score.wrong_lines, score.wrong_confirmed);
                for (const std::string& w : score.wrong)
                    std::printf("  wrong: %s\n", w.c_str());
                if (score.right < score.printed || score.wrong_lines > 0)
                    std::printf("%s\n", text.c_str());
                std::fflush(stdout);
            }
        }
        std::printf("%s part:\n", part.c_str());
        for (const auto& [name, s] : by_condition) {
            print_row("photo", name, s);
            if (options.plain)
                print_row("plain", name, plain_by_condition[name]);
        }
        for (const auto& [name, s] : by_arrangement)
            print_row("layout", name, s);
        print_row("photo", "receipts with a module", with_module);
        if (options.plain)
            print_row("plain", "receipts with a module", plain_with_module);
        print_row("photo", "ALL", all);
        if (options.plain)
            print_row("plain", "ALL", plain_all);
        std::fflush(stdout);
    }
    std::printf("%.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}
