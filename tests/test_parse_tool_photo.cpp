// sumtrail-parse in receipt photo mode, on photos of the register layouts:
// with the layout's module, with the folder of all shipped modules, and many
// photos at once side by side.
#include "support/receipt_photo.h"
#include "support/run_program.h"
#include "support/temp_home.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string tool = SUMTRAIL_PARSE_TOOL;
const std::string modules = SUMTRAIL_SAMPLE_MODULES;

ProgramRun parse(const std::vector<std::string>& arguments) {
    return run_program(tool, arguments, "", {{"LC_ALL", "C.UTF-8"}});
}

// The CSV records the default columns give for the printed goods.
std::string expected_records(const PhotoReceipt& receipt) {
    std::string records;
    for (const PrintedGoods& g : receipt.goods) {
        char numbers[128];
        const double price = std::stod(g.price);
        const double quantity = std::stod(g.quantity);
        std::snprintf(numbers, sizeof numbers, ",%f,%f,TODO,", price, quantity);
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

} // namespace
