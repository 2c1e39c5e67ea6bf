/*
 * Draws receipts with known lines, saves them as PNG files in a temporary folder and checks what
 * CheckImage reads from them. A reading is compared with the drawn lines, where one wrong
 * character a line is tolerated, or exactly with another reading or the output of the tesseract
 * command. Each exact comparison is backed by a check that the text is not empty or by the
 * comparison with the drawn lines, because two empty results would agree as well. Failures have to
 * arrive as exceptions whose message names the path or the missing language package.
 */
#include "image/checkimage.h"

#include "support/receipt_image.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool valid_utf8(const std::string& text) {
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(text.data(), static_cast<int>(text.size()),
                                                 &state);
    // Both counters are needed: malformed bytes count as invalid, while a sequence cut off at the
    // end of the text counts only as remaining.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// One letter from U+0400 to U+04FF is enough. The text is widened to code points first, since each
// of these letters takes two bytes in UTF-8.
bool has_cyrillic(const std::string& text) {
    const std::u32string points = QString::fromStdString(text).toStdU32String();
    return std::any_of(points.begin(), points.end(),
                       [](char32_t c) { return c >= 0x0400 && c <= 0x04ff; });
}

// The code points of a line without its spaces: the engine may drop or add a
// space between a number and its unit.
std::u32string squeezed(const std::string& line) {
    std::u32string points = QString::fromStdString(line).toStdU32String();
    // Only the plain space is dropped; a tab or a no-break space stays and counts as a wrong
    // character.
    points.erase(std::remove(points.begin(), points.end(), U' '), points.end());
    return points;
}

// Counts the insertions, deletions and replacements that turn one text into the other, keeping a
// single row of the usual table. For "ab" and "b" the row goes from 0 1 to 1 1 and then 2 1, so
// the distance is 1.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    // Building the first j characters from nothing takes j insertions; with an empty first text
    // this row is already the answer.
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The value from the previous row is saved before it is overwritten, because the next
            // column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Drops blank lines, which the engine may put between blocks of text, so that the rest can be
// matched with the drawn lines by index.
std::vector<std::string> non_empty_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(' ') != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Every drawn line comes back, in order, with at most a stray OCR error in it.
void expect_receipt_text(const std::string& text, const std::vector<std::string>& drawn) {
    EXPECT_TRUE(valid_utf8(text));
    EXPECT_TRUE(has_cyrillic(text)) << text;
    const std::vector<std::string> lines = non_empty_lines(text);
    // A different count has to stop here, since the loop reads both lists with one index. It
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(lines.size(), drawn.size()) << text;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i]);
        EXPECT_LE(edit_distance(squeezed(lines[i]), squeezed(drawn[i])), 1u) << lines[i];
    }
}

// What `tesseract IMAGE - -l rus --oem 1 --psm 3` prints for an image.
std::string command_text(const std::string& path) {
    QProcess tesseract;
    // The arguments go to the program as a list without a shell, so a path with spaces or quotes
    // needs no escaping.
    tesseract.start(QStringLiteral("tesseract"),
                    {QString::fromStdString(path), "-", "-l", "rus", "--oem", "1", "--psm", "3"});
    // No deadline of its own: on a loaded machine the command may take minutes,
    // and the suite's timeout ends a command that hangs.
    if (!tesseract.waitForFinished(-1) || tesseract.exitStatus() != QProcess::NormalExit ||
        tesseract.exitCode() != 0)
        throw std::runtime_error("the tesseract command failed on " + path);
    // The bytes are taken over undecoded, which keeps the comparison with the library's text
    // exact.
    std::string text = tesseract.readAllStandardOutput().toStdString();
    // The command's text output may end with its page separator.
    if (!text.empty() && text.back() == '\f')
        text.pop_back();
    return text;
}

// Sets an environment variable for as long as the object lives, then brings back the old value, or
// removes the variable if there was none. The change holds for the whole process.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name(name) {
        // The old value is copied before the variable is set, because the pointer from getenv may
        // not survive that.
        if (const char* old = std::getenv(name))
            saved = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object, as a string literal does.
    const char* name;
    std::optional<std::string> saved;
};

class RecognitionTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string file(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }

    std::string save(const QImage& image, const std::string& name) const {
        const std::string path = file(name);
        save_png(image, path);
        return path;
    }

    // Removes the folder and all the files in it when the test ends.
    QTemporaryDir dir;
};

TEST_F(RecognitionTest, RecognisesEveryLineAsUtf8Cyrillic) {
    const std::string path = save(render_receipt(short_receipt()), "receipt.png");
    expect_receipt_text(CheckImage(path).parse_text(), short_receipt());
}

// The loader always delivers three 8-bit channels, so the kind of file does
// not change the text.
TEST_F(RecognitionTest, GreyAlphaAndDeepImagesGiveTheColourText) {
    const QImage colour = render_receipt(short_receipt());
    const std::string expected = CheckImage(save(colour, "colour.png")).parse_text();
    ASSERT_FALSE(expected.empty());

    const struct {
        const char* name;
        QImage::Format format;
    } kinds[] = {
        {"grey", QImage::Format_Grayscale8},
        {"alpha", QImage::Format_ARGB32},
        {"grey-16", QImage::Format_Grayscale16},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path =
            save(colour.convertToFormat(kind.format), std::string(kind.name) + ".png");
        // Reads the saved file back, so that a PNG writer that changed the format cannot leave a
        // case testing another kind of image than it names.
        ASSERT_EQ(QImage(QString::fromStdString(path)).format(), kind.format);
        EXPECT_EQ(CheckImage(path).parse_text(), expected);
    }
}

// Wrong pixel, size or row-step arguments show as a difference from the
// command, which reads the file itself. An odd width makes a row of
// three-byte pixels end off a four-byte boundary.
TEST_F(RecognitionTest, GreyImageGivesExactlyTheCommandsText) {
    // At three bytes a pixel, 640 pixels make 1920 bytes, a multiple of four, but 641 make 1923,
    // one short of the next.
    for (const int width : {640, 641}) {
        SCOPED_TRACE(width);
        const std::string path =
            save(render_receipt(short_receipt(), width).convertToFormat(QImage::Format_Grayscale8),
                 "grey-" + std::to_string(width) + ".png");
        const std::string text = CheckImage(path).parse_text();
        EXPECT_EQ(text, command_text(path));
        expect_receipt_text(text, short_receipt());
    }
}

TEST_F(RecognitionTest, CyrillicPathReachesTheLoader) {
    const std::string ascii = save(render_receipt(short_receipt()), "receipt.png");
    // Folder and file name both hold characters outside ASCII. The file is a plain copy, so a
    // difference in the text can come only from the path.
    const std::string cyrillic = file("Чеки") + "/чек №1.png";
    fs::create_directory(file("Чеки"));
    fs::copy_file(ascii, cyrillic);

    const std::string text = CheckImage(cyrillic).parse_text();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, CheckImage(ascii).parse_text());
}

TEST_F(RecognitionTest, RepeatedCallsAndObjectsGiveTheSameText) {
    const std::string path = save(render_receipt(short_receipt()), "receipt.png");
    // The object is const and is read twice, then a new one reads the same file: no reading may
    // depend on an earlier one.
    const CheckImage image(path);
    const std::string first = image.parse_text();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(image.parse_text(), first);
    EXPECT_EQ(CheckImage(path).parse_text(), first);
}

// The file is read only when the text is asked for.
TEST_F(RecognitionTest, ConstructionTouchesNoFile) {
    EXPECT_NO_THROW(CheckImage(""));
    EXPECT_NO_THROW(CheckImage(file("no/such/dir/receipt.png")));

    // The object is made before its file exists; the reading below succeeds only if the path is
    // opened that late.
    const CheckImage later(file("later.png"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    save(render_receipt(short_receipt()), "later.png");
    expect_receipt_text(later.parse_text(), short_receipt());
}

TEST_F(RecognitionTest, UnreadableImagesThrowNamingThePath) {
    const std::string png = save(render_receipt(short_receipt()), "receipt.png");
    const std::string text_file = file("receipt.txt");
    std::ofstream(text_file) << "Магазин Ромашка\nИТОГО 225,30\n";
    const std::string truncated = file("truncated.png");
    fs::copy_file(png, truncated);
    // The first 200 bytes keep the PNG signature and header, so the file still passes for a PNG
    // but its content breaks off.
    fs::resize_file(truncated, 200);

    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", file("missing.png")},
        {"empty path", ""},
        {"text file", text_file},
        {"truncated png", truncated},
        {"directory", dir.path().toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CheckImage(c.path).parse_text();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The path is looked for together with its quotes, so a message that gives it bare
            // fails too.
            EXPECT_NE(std::string(e.what()).find("\"" + c.path + "\""), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(RecognitionTest, MissingLanguageDataThrowsNamingThePackage) {
    const std::string path = save(render_receipt(short_receipt()), "receipt.png");
    fs::create_directory(file("tessdata"));
    // Points the engine at an empty folder, so its data is not found even where it is installed.
    // The object needs its name: an unnamed one would restore the variable before the image is
    // read.
    const ScopedEnv no_data("TESSDATA_PREFIX", file("tessdata"));
    try {
        CheckImage(path).parse_text();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("tesseract-ocr-rus"), std::string::npos) << e.what();
    }
}

// The application runs under the user's locale, whose decimal separator may be
// a comma.
TEST_F(RecognitionTest, RussianLocaleGivesTheSameText) {
    const std::string path = save(render_receipt(short_receipt()), "receipt.png");
    const std::string expected = CheckImage(path).parse_text();

    // Copied into a string because the next setlocale call may overwrite the text this pointer
    // refers to.
    const std::string old_locale = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was, so skipping here needs no restoring.
    if (std::setlocale(LC_ALL, "ru_RU.UTF-8") == nullptr)
        GTEST_SKIP() << "the ru_RU.UTF-8 locale is not installed";
    const std::string text = CheckImage(path).parse_text();
    std::setlocale(LC_ALL, old_locale.c_str());
    EXPECT_EQ(text, expected);
}

} // namespace
