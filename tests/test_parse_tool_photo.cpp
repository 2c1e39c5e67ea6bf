// sumtrail-parse in receipt photo mode, on photos of the register layouts:
// with the layout's module, with the folder of all shipped modules, and many
// photos at once side by side.
#include "support/receipt_photo.h"
#include "support/run_program.h"
#include "support/temp_home.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string tool = SUMTRAIL_PARSE_TOOL;
const std::string modules = SUMTRAIL_SAMPLE_MODULES;

ProgramRun parse(const std::vector<std::string>& arguments) {
    return run_program(tool, arguments, "", {{"LC_ALL", "C.UTF-8"}});
}

// The net weights of the numbered layout's goods, from their names.
const std::map<std::string, std::string> net_weights = {
    {"МОЛОКО 3,2% 1Л", "2.000000"},
    {"ГРЕЧКА 900Г", "2.700000"},
    {"СЕЛЬДЬ ВЕС", "0.405000"},
};

// The CSV records the default columns give for the printed goods.
std::string expected_records(const PhotoReceipt& receipt) {
    std::string records;
    for (const PrintedGoods& g : receipt.goods) {
        char numbers[128];
        const double price = std::stod(g.price);
        const double quantity = std::stod(g.quantity);
        const auto weight = net_weights.find(g.name);
        std::snprintf(numbers, sizeof numbers, ",%f,%f,%s,", price, quantity,
                      weight == net_weights.end() ? "" : weight->second.c_str());
        const bool quoted = g.name.find_first_of(",\"") != std::string::npos;
        records += quoted ? "\"" + g.name + "\"" : g.name;
        records += numbers;
        records += "\n";
    }
    return records;
}

// The records without their last field: the line total is price times
// quantity in floating point, not the printed sum.
std::string without_totals(const std::string& csv) {
    std::istringstream lines(csv);
    std::string out;
    for (std::string line; std::getline(lines, line);)
        out += line.substr(0, line.rfind(',') + 1) + "\n";
    return out;
}

class ParseToolPhoto : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string photo(const std::string& name) {
        const std::string path = dir.path().toStdString() + "/" + name + ".jpg";
        save_receipt_photo(photo_receipt(name), phone(), path);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ParseToolPhoto, ReadsAPhonePhotoWithItsLayoutsModuleOrTheFolderOfAll) {
    const std::string path = photo("e_numbered");
    const std::string expected = expected_records(photo_receipt("e_numbered"));

    const ProgramRun with_module = parse({"--photo", modules + "/numbered-lines.json", path});
    EXPECT_EQ(with_module.exit_code, 0) << with_module.err;
    EXPECT_EQ(without_totals(with_module.out), expected);
    EXPECT_NE(with_module.err.find("sumtrail-parse: receipt photo mode: "), std::string::npos)
        << with_module.err;

    const ProgramRun with_folder = parse({"--photo", modules, path});
    EXPECT_EQ(with_folder.exit_code, 0) << with_folder.err;
    EXPECT_EQ(without_totals(with_folder.out), expected);
    EXPECT_NE(with_folder.err.find("read with \"Чек: нумерованные строки\""), std::string::npos)
        << with_folder.err;

    // The plain engine call on the same photo finds no goods.
    const ProgramRun plain = parse({"--image", modules + "/numbered-lines.json", path});
    EXPECT_EQ(plain.exit_code, 6) << plain.err;
}

TEST_F(ParseToolPhoto, ManyPhotosSideBySideGiveWhatSingleRunsGive) {
    std::vector<std::string> photos;
    for (const char* name : {"a_two_lines", "c_discounter", "e_numbered", "b_three_lines"})
        photos.push_back(photo(name));
    std::string singles;
    for (const std::string& path : photos) {
        const ProgramRun one = parse({"--photo", modules, path});
        std::istringstream records(one.out);
        for (std::string record; std::getline(records, record);)
            singles += path + "," + record + "\n";
    }
    std::vector<std::string> arguments = {"--photo", "--jobs", "4", modules};
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    const ProgramRun all = parse(arguments);
    EXPECT_EQ(all.out, singles);
    EXPECT_FALSE(all.out.empty());
}

// A photo refused for its size is named among the others, which still come
// out, with plain recognition and in receipt photo mode alike.
TEST_F(ParseToolPhoto, ARefusedPhotoIsNamedAndTheOthersStillComeOut) {
    const std::string good = photo("e_numbered");
    // A PNG header that declares 30000 × 30000 pixels.
    const std::string big = dir.path().toStdString() + "/big.png";
    std::FILE* out = std::fopen(big.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string header = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30"
                                           "\x08\x02\0\0\0\0\0\0\0",
                                           33);
    std::fwrite(header.data(), 1, header.size(), out);
    std::fclose(out);

    for (const char* mode : {"--image", "--photo"}) {
        SCOPED_TRACE(mode);
        const ProgramRun run = parse({mode, modules + "/numbered-lines.json", big, good});
        EXPECT_EQ(run.exit_code, 5);
        EXPECT_NE(run.err.find("sumtrail-parse: receipt image \"" + big +
                               "\": The image is 30000 \u00d7 30000 pixels"),
                  std::string::npos)
            << run.err;
        // The plain engine call finds no goods on this photo (see above).
        if (mode == std::string("--photo")) {
            EXPECT_NE(run.out.find(good + ","), std::string::npos) << run.out;
        }
    }
}

// A white photo of 7000 × 7000 pixels with a few lines of text: within the
// size limit, and as large as a photo gets.
std::string large_photo(const std::string& path) {
    QImage image(7000, 7000, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(120);
    painter.setFont(font);
    for (int y = 400; y < 7000; y += 600)
        painter.drawText(300, y, "МОЛОКО 1 X 89.90 =89.90");
    painter.end();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

// Fifteen photos side by side under an address-space limit of a few
// gigabytes, three of them as large as photos get: no more are read at a
// time than the memory holds, and a photo whose memory cannot be had fails
// with an error of its own. The process always ends by itself.
struct MemoryCase {
    const char* name;
    const char* mode;
    std::uint64_t gigabytes;
};

void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseToolPhotoMemory : public ParseToolPhoto,
                             public testing::WithParamInterface<MemoryCase> {};

TEST_P(ParseToolPhotoMemory, FifteenJobsEndWithErrorsNeverASignal) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any such limit";
#endif
    const std::string small = photo("e_numbered");
    const std::string large = large_photo(dir.path().toStdString() + "/large.png");
    std::vector<std::string> arguments = {GetParam().mode, "--jobs", "15",
                                          modules + "/numbered-lines.json"};
    for (int i = 0; i < 15; ++i)
        arguments.push_back(i % 5 == 2 ? large : small);
    const ProgramRun run =
        run_program(tool, arguments, "", {{"LC_ALL", "C.UTF-8"}}, GetParam().gigabytes << 30);
    EXPECT_NE(run.err.find("sumtrail-parse: reading "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" at a time, not 15: the memory available holds no more"),
              std::string::npos)
        << run.err;
    // Each of the tool's lines on standard error is a note on a receipt that
    // was read, or why one was not: no goods (the large photo's text is no
    // receipt) or no memory for it.
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sumtrail-parse: ", 0) != 0 ||
            line.find("receipt photo mode: ") != std::string::npos ||
            line.find(" goods line") != std::string::npos ||
            line.find(": confirmed by nothing: ") != std::string::npos ||
            line.find(" at a time, not 15") != std::string::npos)
            continue;
        EXPECT_TRUE(line.find("not enough memory") != std::string::npos ||
                    line.find("no goods found") != std::string::npos)
            << line;
    }
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 5 || run.exit_code == 6) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Caps, ParseToolPhotoMemory,
                         testing::Values(MemoryCase{"PlainEngineInThreeGigabytes", "--image", 3},
                                         MemoryCase{"PhotoModeInThreeGigabytes", "--photo", 3},
                                         MemoryCase{"PlainEngineInOneGigabyte", "--image", 1}),
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                             return std::string(info.param.name);
                         });

// A photo still being read after the time it is given ends with an error for
// it, in either mode, and the others are read.
TEST_F(ParseToolPhoto, APhotoThatTakesLongerThanItsTimeIsStoppedWithAnError) {
    const std::string large = large_photo(dir.path().toStdString() + "/large.png");
    for (const char* mode : {"--image", "--photo"}) {
        SCOPED_TRACE(mode);
        const ProgramRun run =
            run_program(tool, {mode, modules + "/numbered-lines.json", large}, "",
                        {{"LC_ALL", "C.UTF-8"}, {"SUMTRAIL_PHOTO_SECONDS", "1"}});
        EXPECT_EQ(run.exit_code, 5) << run.err;
        EXPECT_NE(run.err.find("sumtrail-parse: receipt image \"" + large +
                               "\": reading the photo took longer than 1 s; it was stopped"),
                  std::string::npos)
            << run.err;
    }
}

// What the engine notices on its way: the resolution it guesses for an image
// that states none, a page without text, marks it takes for diacritics.
const char* const engine_messages[] = {"Estimating resolution", "Empty page", "diacritics"};

bool has_engine_message(const std::string& err) {
    for (const char* message : engine_messages)
        if (err.find(message) != std::string::npos)
            return true;
    return false;
}

// The engine's messages never reach the terminal, from the plain engine call
// or from the engines of receipt photo mode side by side (test_receipt_photo
// shows that the engine writes them on such photos).
TEST_F(ParseToolPhoto, TheEnginesMessagesStayOffTheTerminal) {
    const std::vector<std::string> photos = {photo("e_numbered"), photo("a_two_lines")};
    for (const char* mode : {"--image", "--photo"}) {
        SCOPED_TRACE(mode);
        const ProgramRun one = parse({mode, modules + "/numbered-lines.json", photos[0]});
        EXPECT_FALSE(has_engine_message(one.err)) << one.err;
        const ProgramRun many = parse({mode, "--jobs", "2", modules, photos[0], photos[1]});
        EXPECT_FALSE(has_engine_message(many.err)) << many.err;
    }
}

// A photo whose line `smudged` (its text as printed begins so) is smeared
// over from its middle to its end, where its numbers stand.
std::string smudged_photo(const std::string& path, const std::string& smudged) {
    DrawnPhoto drawn = draw_receipt_photo(photo_receipt("e_numbered"), phone());
    QPainter painter(&drawn.image);
    bool found = false;
    for (const DrawnLine& line : drawn.lines) {
        if (line.text.rfind(smudged, 0) != 0)
            continue;
        // The outline runs along the top left to right, then back along the
        // bottom: its middle points are the right half of the line.
        const std::size_t n = line.outline.size();
        const QPolygonF right(
            QVector<QPointF>(line.outline.begin() + n / 4, line.outline.begin() + n - n / 4));
        const QColor smear(90, 80, 70);
        painter.setBrush(smear);
        painter.setPen(QPen(smear, line.box().height() * 0.15));
        painter.drawPolygon(right);
        found = true;
    }
    painter.end();
    EXPECT_TRUE(found) << smudged;
    EXPECT_TRUE(drawn.image.save(QString::fromStdString(path), "JPEG", 80));
    return path;
}

// A line that cannot be read on the photo costs that line only: the other
// goods come out as printed and the smudged one is named, with its line, as
// not read. With the goods then short of the total, the line of quantity 1,
// whose price and sum may share a misread digit, comes out confirmed by
// nothing and is named for the user to check, with a module as with the
// automatic reading.
TEST_F(ParseToolPhoto, ALineSmudgedOnThePhotoIsNamedAndTheOthersComeOut) {
    const std::string path = smudged_photo(dir.path().toStdString() + "/smudged.jpg", "3.");
    const PhotoReceipt& receipt = photo_receipt("e_numbered");
    struct Case {
        std::string module;
        // The goods named as not read: their lines as printed begin so.
        std::vector<std::string> named;
    };
    for (const Case& c :
         {Case{modules + "/numbered-lines.json", {"3.ГРЕЧКА"}}, Case{"auto", {"3.ГРЕЧКА"}}}) {
        SCOPED_TRACE(c.module);
        const ProgramRun run = parse({"--photo", c.module, path});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        std::string expected;
        std::istringstream records(expected_records(receipt));
        for (std::string record; std::getline(records, record);) {
            const bool named =
                std::any_of(c.named.begin(), c.named.end(), [&](const std::string& n) {
                    return record.rfind(n.substr(n.find('.') + 1), 0) == 0;
                });
            if (!named)
                expected += record + "\n";
        }
        EXPECT_EQ(without_totals(run.out), expected) << run.err;
        for (const std::string& name : c.named)
            EXPECT_TRUE(std::regex_search(
                run.err, std::regex("text line [0-9]+ \"" + name + "[^\n]*\": not read: ")))
                << name << "\n"
                << run.err;
        EXPECT_TRUE(std::regex_search(
            run.err, std::regex("text line [0-9]+ \"ХЛЕБ БОРОДИНСКИЙ\": confirmed by nothing: ")))
            << run.err;
    }
}

// --text prints what recognition read, as the image page shows it, and no
// goods; it is for photos only.
TEST_F(ParseToolPhoto, TextPrintsTheRecognisedTextOfEachPhoto) {
    const std::vector<std::string> photos = {photo("e_numbered"), photo("a_two_lines")};
    const ProgramRun one =
        parse({"--photo", "--text", modules + "/numbered-lines.json", photos[0]});
    EXPECT_EQ(one.exit_code, 0) << one.err;
    EXPECT_NE(one.out.find("МОЛОКО"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("306.00"), std::string::npos) << one.out;
    EXPECT_EQ(one.out.find("==>"), std::string::npos) << one.out;
    EXPECT_EQ(one.out.find(",79.900000,"), std::string::npos) << one.out;

    const ProgramRun many = parse({"--image", "--text", "auto", photos[0], photos[1]});
    EXPECT_EQ(many.exit_code, 0) << many.err;
    const std::size_t first = many.out.find("==> " + photos[0] + " <==\n");
    const std::size_t second = many.out.find("\n==> " + photos[1] + " <==\n");
    EXPECT_EQ(first, 0u) << many.out;
    EXPECT_NE(second, std::string::npos) << many.out;
    EXPECT_NE(many.out.find("МОЛОКО"), std::string::npos) << many.out;

    const ProgramRun text_file = parse({"--text", "auto", photos[0]});
    EXPECT_EQ(text_file.exit_code, 2);
    EXPECT_NE(text_file.err.find("--text needs --image or --photo"), std::string::npos)
        << text_file.err;

    const ProgramRun missing =
        parse({"--photo", "--text", "auto", dir.path().toStdString() + "/none.jpg", photos[0]});
    EXPECT_EQ(missing.exit_code, 5) << missing.err;
    EXPECT_NE(missing.out.find("МОЛОКО"), std::string::npos) << missing.out;
}

} // namespace
