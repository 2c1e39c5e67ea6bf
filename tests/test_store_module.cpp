/*
 * Checks how store modules are found under HOME, loaded from JSON and refused when they are
 * unusable. Tests that need files set up a TempHome, write into its stores directory and pass the
 * resulting path to StoreModule or Parser::set_module. The corner_shop document is the common
 * base: cases pad it, drop a member or spoil a value, and corner_receipt shows whether the loaded
 * patterns still work. Failure tests pin the kind of exception, since unreadable JSON, JSON that
 * is no module and files refused by size or type are told apart. The last tests feed the loader a
 * corpus of JSON texts chosen by file name prefix.
 */
#include "parser/module.h"
#include "parser/parser.h"
#include "utils/bounded_file.h"
#include "utils/module_problem.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The directory's path and a line break go between this and second_line. Tests compare the whole
// output byte for byte.
const std::string two_lines_prefix = "No modules directory found. Created one at ";
const std::string second_line = "Please, download modules to that directory from my git.\n";

// Returns the listing and stores in output whatever was printed, replacing its old content.
// Googletest allows one capture of stdout at a time, so the capture is closed on the throwing path
// too, before the exception goes on to the caller's EXPECT_THROW. That lets a test check the
// output of a failed search as well.
std::vector<std::string> listing_with_output(Parser& parser, std::string& output) {
    testing::internal::CaptureStdout();
    std::vector<std::string> paths;
    try {
        paths = parser.search_modules();
    } catch (...) {
        output = testing::internal::GetCapturedStdout();
        throw;
    }
    output = testing::internal::GetCapturedStdout();
    return paths;
}

TEST(ModuleDirectory, CreatesTheDirectoryOnceWithTwoLines) {
    TempHome home;
    Parser parser;
    std::string output;

    EXPECT_TRUE(listing_with_output(parser, output).empty());
    EXPECT_EQ(output, two_lines_prefix + home.stores() + "\n" + second_line);
    EXPECT_TRUE(fs::is_directory(home.stores()));

    // The directory exists by now, so the second search has nothing to announce.
    EXPECT_TRUE(listing_with_output(parser, output).empty());
    EXPECT_EQ(output, "");
}

TEST(ModuleDirectory, HomeEndingInSlashDoublesTheSlash) {
    TempHome home;
    setenv("HOME", (home.path() + "/").c_str(), 1);
    Parser parser;
    std::string output;

    listing_with_output(parser, output);
    // HOME ends in "/" and is joined with "/.local" without normalising, so the message and the
    // listed paths both keep the "//".
    const std::string directory = home.path() + "//.local/share/sumtrail/modules/stores";
    EXPECT_EQ(output, two_lines_prefix + directory + "\n" + second_line);

    // home.stores() is spelt with a single slash. Both spellings name the same directory, so the
    // search finds this file but reports it under the doubled form.
    write_file(home.stores() + "/a.json", "{}");
    EXPECT_EQ(listing_with_output(parser, output), std::vector<std::string>{directory + "/a.json"});
}

TEST(ModuleDirectory, ListsEveryEntrySortedByName) {
    TempHome home;
    home.add_store("notes.txt", "");
    home.add_store("a.json", "");
    home.add_store(".hidden", "");
    home.add_store("Б.json", "");
    fs::create_directory(home.stores() + "/old");
    Parser parser;
    std::string output;

    // Names sort by their bytes: '.' comes before the letters, and the UTF-8 bytes of "Б" come
    // after all of ASCII. Nothing is filtered out, so the hidden file, the text file and the
    // subdirectory are listed too.
    const std::vector<std::string> expected = {
        home.stores() + "/.hidden", home.stores() + "/a.json", home.stores() + "/notes.txt",
        home.stores() + "/old", home.stores() + "/Б.json"};
    EXPECT_EQ(listing_with_output(parser, output), expected);
    EXPECT_EQ(output, "");
    EXPECT_EQ(parser.search_modules(), expected);
}

TEST(ModuleDirectory, RegularFileInPlaceOfTheDirectoryFails) {
    TempHome home;
    // Only the parent is made, which leaves the name stores free for a regular file.
    fs::create_directories(home.path() + "/.local/share/sumtrail/modules");
    write_file(home.stores(), "not a directory");
    Parser parser;
    std::string output;

    EXPECT_THROW(listing_with_output(parser, output), fs::filesystem_error);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(fs::is_regular_file(home.stores()));
}

TEST(ModuleDirectory, UnsetHomeFailsWithoutTouchingAnything) {
    TempHome home;
    unsetenv("HOME");
    Parser parser;
    std::string output;

    EXPECT_THROW(listing_with_output(parser, output), std::runtime_error);
    EXPECT_EQ(output, "");
}

TEST(ModuleDirectory, CreationFailureIsReported) {
    TempHome home;
    // A file named .local blocks the creation of everything below it. The message may appear only
    // once the directory is made, hence the empty output.
    write_file(home.path() + "/.local", "a file where a directory is needed");
    Parser parser;
    std::string output;

    EXPECT_THROW(listing_with_output(parser, output), fs::filesystem_error);
    EXPECT_EQ(output, "");
}

// The raw literal leaves backslashes to the JSON reader, so the start pattern reaches the module
// as ITEMS, a backslash and n, which the regex takes as a line break. In "Bread 1.20 x 2 pc" the
// name is a word before a blank, 1.20 is the price because " x" follows, and 2 is the quantity
// because " pc" follows. "Corner" would fit the name pattern too, but it stands before ITEMS.
const std::string corner_shop = R"json({
  "name": "Corner Shop",
  "goods_name_regex": "[A-Z][a-z]+(?= )",
  "goods_price_regex": "[0-9]+\\.[0-9]{2}(?= x)",
  "goods_quantity_regex": "[0-9]+(?= pc)",
  "check_start_regex": "ITEMS\\n",
  "check_end_regex": "TOTAL"
})json";

const std::wstring corner_receipt = L"Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\n"
                                    L"TOTAL 3.35\n";

struct LoadCase {
    const char* title;
    std::string content;
    std::wstring name; // expected display name
};

class StoreModuleLoads : public testing::TestWithParam<LoadCase> {};

TEST_P(StoreModuleLoads, ReadsNameAndPatterns) {
    TempHome home;
    const std::string path = home.add_store("m.json", GetParam().content);
    const StoreModule module(path);
    EXPECT_EQ(module.get_name(), GetParam().name);

    // The patterns are the decoded JSON strings: the worked example parses.
    Parser parser;
    // Loads the file a second time, through the parser, since the object above is asked only for
    // its name.
    parser.set_module(path);
    const std::vector<Goods> goods = parser.parse(corner_receipt);
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[1].get_name(), "Milk");
}

// Members may come in any order, and unknown ones are ignored. In "reverse order" the start
// pattern is written with a single backslash, so JSON decodes it to a real line break instead of a
// backslash and n; it must match the same text. The last case spells its Cyrillic letters as JSON
// escapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreModuleLoads,
    testing::Values(
        LoadCase{"six members", corner_shop, L"Corner Shop"},
        LoadCase{
            "extra member",
            R"json({"extra": [1, 2], "name": "Corner Shop", "goods_name_regex": "[A-Z][a-z]+(?= )",
                     "goods_price_regex": "[0-9]+\\.[0-9]{2}(?= x)", "goods_quantity_regex": "[0-9]+(?= pc)",
                     "check_start_regex": "ITEMS\\n", "check_end_regex": "TOTAL", "check_total_regex": "x"})json",
            L"Corner Shop"},
        LoadCase{"reverse order",
                 R"json({"check_end_regex": "TOTAL", "check_start_regex": "ITEMS\n",
                     "goods_quantity_regex": "[0-9]+(?= pc)", "goods_price_regex": "[0-9]+\\.[0-9]{2}(?= x)",
                     "goods_name_regex": "[A-Z][a-z]+(?= )", "name": "Corner Shop"})json",
                 L"Corner Shop"},
        LoadCase{"Cyrillic name",
                 R"json({"name": "Пятёрочка", "goods_name_regex": "[A-Z][a-z]+(?= )",
                     "goods_price_regex": "[0-9]+\\.[0-9]{2}(?= x)", "goods_quantity_regex": "[0-9]+(?= pc)",
                     "check_start_regex": "ITEMS\\n", "check_end_regex": "TOTAL"})json",
                 L"\u041F\u044F\u0442\u0451\u0440\u043E\u0447\u043A\u0430"},
        LoadCase{
            "escaped name",
            R"json({"name": "\u041B\u0435\u043D\u0442\u0430 \"24\"", "goods_name_regex": "[A-Z][a-z]+(?= )",
                     "goods_price_regex": "[0-9]+\\.[0-9]{2}(?= x)", "goods_quantity_regex": "[0-9]+(?= pc)",
                     "check_start_regex": "ITEMS\\n", "check_end_regex": "TOTAL"})json",
            L"\u041B\u0435\u043D\u0442\u0430 \"24\""}),
    [](const testing::TestParamInfo<LoadCase>& info) {
        std::string name = info.param.title;
        // Test names allow no blanks, so "six members" becomes "six_members". The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

std::string without(const std::string& member) {
    json document = json::parse(corner_shop);
    // erase does nothing for an unknown key. A misspelt member would leave a module that loads,
    // and the EXPECT_THROW on it would then fail.
    document.erase(member);
    return document.dump();
}

TEST(StoreModuleFailures, EachMissingMemberIsATypeError) {
    TempHome home;
    for (const char* member : {"name", "goods_name_regex", "goods_price_regex",
                               "goods_quantity_regex", "check_start_regex", "check_end_regex"}) {
        SCOPED_TRACE(member);
        EXPECT_THROW(StoreModule(home.add_store("m.json", without(member))), json::type_error);
    }
}

TEST(StoreModuleFailures, BadFilesFailWithTheReadersError) {
    TempHome home;
    json number_name = json::parse(corner_shop);
    number_name["name"] = 5;

    // These names have no ".json", so the loader must not depend on the extension. Valid JSON of
    // the wrong kind gives a type error, while text the reader refuses gives a parse error.
    EXPECT_THROW(StoreModule(home.add_store("a", number_name.dump())), json::type_error);
    EXPECT_THROW(StoreModule(home.add_store("b", "[1, 2]")), json::type_error);
    EXPECT_THROW(StoreModule(home.add_store("c", "\"text\"")), json::type_error);
    EXPECT_THROW(StoreModule(home.add_store("d", "// a comment\n" + corner_shop)),
                 json::parse_error);
    EXPECT_THROW(StoreModule(home.add_store("e", corner_shop + " {}")), json::parse_error);
    EXPECT_THROW(StoreModule(home.add_store("f", "")), json::parse_error);
    // A missing file ends in the same kind of error as the empty one above.
    EXPECT_THROW(StoreModule(home.stores() + "/missing.json"), json::parse_error);
    // create_directory makes no parents; the stores directory exists by now because of the
    // add_store calls above.
    fs::create_directory(home.stores() + "/dir");
    EXPECT_THROW(StoreModule(home.stores() + "/dir"), std::ios_base::failure);
}

TEST(StoreModuleFailures, InvalidPatternLoadsAndFailsOnlyWhenUsed) {
    TempHome home;
    json document = json::parse(corner_shop);
    // An unclosed group. Loading must not reject it: the name stays readable, and the error comes
    // only when parse uses the pattern.
    document["goods_price_regex"] = "(";
    Parser parser;
    const std::string path = home.add_store("m.json", document.dump());

    EXPECT_EQ(StoreModule(path).get_name(), L"Corner Shop");
    parser.set_module(path);
    EXPECT_THROW(parser.parse(corner_receipt), std::runtime_error);
}

TEST(StoreModuleFailures, SetModuleKeepsThePreviousModule) {
    TempHome home;
    Parser parser;
    parser.set_module(home.add_store("good.json", corner_shop));

    const std::string broken = home.add_store("broken.json", without("check_end_regex"));
    // A new module has to load completely before it replaces the old one. If members were
    // overwritten one by one, this failure would leave the parser with a mixture, and the parse
    // below would not give two goods.
    EXPECT_THROW(parser.set_module(broken), json::type_error);
    EXPECT_THROW(parser.set_module(home.stores() + "/missing.json"), json::parse_error);

    EXPECT_EQ(parser.parse(corner_receipt).size(), 2u);
}

// A module of 1 MB or less loads, however it is padded; above that, and any
// file that is no regular file, is refused before anything of it is read,
// with what it is in the words of a module's author. A FIFO without a writer
// would block the loader, /dev/zero would never end.
struct RefusedModule {
    const char* title;
    // Called inside the test, because it needs that test's own TempHome; returns the path to load.
    std::function<std::string(const TempHome&)> make;
    std::string problem;
};

void PrintTo(const RefusedModule& c, std::ostream* out) {
    *out << c.title;
}

class ModuleFileRefused : public testing::TestWithParam<RefusedModule> {};

TEST_P(ModuleFileRefused, BeforeItIsRead) {
    TempHome home;
    const std::string path = GetParam().make(home);
    // The clock starts after the file is made, so writing a megabyte does not count against the
    // limit.
    const auto start = std::chrono::steady_clock::now();
    try {
        StoreModule module(path);
        FAIL() << "loaded";
    } catch (const FileReadError& e) {
        EXPECT_EQ(module_load_problem(e), GetParam().problem);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// The corner shop's module padded with blanks to `size` bytes.
std::string module_of_size(std::size_t size) {
    // size must not be less than the length of corner_shop, or the unsigned difference would wrap
    // to a huge count. Blanks after the document are valid JSON, so padding changes nothing but
    // the size.
    return corner_shop + std::string(size - corner_shop.size(), ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModuleFileRefused,
    testing::Values(RefusedModule{"OneByteAboveAMegabyte",
                                  [](const TempHome& home) {
                                      // 1048577 bytes, the first size refused;
                                      // AModuleOfAMegabyteLoads takes the other side of the limit
                                      // with 1048576.
                                      return home.add_store("big.json",
                                                            module_of_size(1024 * 1024 + 1));
                                  },
                                  "is larger than 1 MB, more than any module needs"},
                    RefusedModule{"FifoWithoutWriter",
                                  [](const TempHome& home) {
                                      // mkfifo needs an existing directory, and writing a file
                                      // through add_store is what creates it.
                                      home.add_store("a.json", "");
                                      const std::string fifo = home.stores() + "/fifo.json";
                                      ::mkfifo(fifo.c_str(), 0600);
                                      return fifo;
                                  },
                                  "is a named pipe (FIFO), not a regular file"},
                    RefusedModule{"Zero", [](const TempHome&) { return std::string("/dev/zero"); },
                                  "is a device, not a regular file"},
                    RefusedModule{"LinkToUrandom",
                                  [](const TempHome& home) {
                                      home.add_store("a.json", "");
                                      const std::string link = home.stores() + "/random.json";
                                      // The link is judged by what it points to: the expected text
                                      // speaks of a device, not of a link.
                                      fs::create_symlink("/dev/urandom", link);
                                      return link;
                                  },
                                  "is a device, not a regular file"}),
    [](const testing::TestParamInfo<RefusedModule>& info) {
        return std::string(info.param.title);
    });

TEST(ModuleFileSize, AModuleOfAMegabyteLoads) {
    TempHome home;
    EXPECT_EQ(StoreModule(home.add_store("m.json", module_of_size(1024 * 1024))).get_name(),
              L"Corner Shop");
}

// The files of the JSON parsing suite whose names start with `prefix`, as
// (file name, path) pairs.
std::vector<std::pair<std::string, std::string>> json_suite_files(const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> files;
    const fs::path suite = test_data("corpora/JSONTestSuite/test_parsing");
    for (const fs::directory_entry& entry : fs::directory_iterator(suite)) {
        const std::string file = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a test for the prefix.
        if (file.rfind(prefix, 0) == 0)
            files.emplace_back(file, entry.path().string());
    }
    return files;
}

// Every text the JSON parsing suite calls invalid makes loading throw a JSON
// error; the NUL-terminated one too, which the reader alone would accept.
TEST(StoreModuleFailures, JsonTestSuiteInvalidDocuments) {
    int rejected = 0;
    for (const auto& [file, path] : json_suite_files("n_")) {
        SCOPED_TRACE(file);
        // The braces matter: with parentheses the statement would declare a variable named path
        // instead of loading the file. json::exception is the base of both parse and type errors.
        EXPECT_THROW(StoreModule{path}, json::exception);
        ++rejected;
    }
    // Guards against a missing copy of the suite rather than counting tests.
    EXPECT_EQ(rejected, 188);
}

// The texts the standard leaves open: the seven the reader accepts are no
// store modules (a type error), the others fail as the reader rejects them.
TEST(StoreModuleFailures, JsonTestSuiteUnspecifiedDocuments) {
    const std::set<std::string> accepted = {
        "i_number_double_huge_neg_exp.json",      "i_number_real_underflow.json",
        "i_number_too_big_neg_int.json",          "i_number_too_big_pos_int.json",
        "i_number_very_big_negative_int.json",    "i_structure_500_nested_arrays.json",
        "i_structure_UTF-8_BOM_empty_object.json"};
    for (const auto& [file, path] : json_suite_files("i_")) {
        SCOPED_TRACE(file);
        // type_error derives from json::exception, so its handler has to come first. Each outcome
        // is checked against the set, so a reader that changes its answer for a file is noticed in
        // either direction.
        try {
            StoreModule module(path);
            // Not fatal, so the remaining files are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const json::type_error&) {
            EXPECT_TRUE(accepted.count(file)) << "the reader now accepts it";
        } catch (const json::exception&) {
            EXPECT_FALSE(accepted.count(file)) << "the reader now rejects it";
        }
    }
}

// Valid documents of the suite are not store modules: they fail with a type
// error (not an object, or no "name"), never a parse error or a crash.
TEST(StoreModuleFailures, JsonTestSuiteValidDocumentsAreNotModules) {
    for (const auto& [file, path] : json_suite_files("y_")) {
        SCOPED_TRACE(file);
        // A parse error is no type_error, so this also fails when the reader refuses a valid
        // document.
        EXPECT_THROW(StoreModule{path}, json::type_error);
    }
}

} // namespace
