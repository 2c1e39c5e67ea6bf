/*
 * Exercises the OFD holder and the OFDModule it loads against a temporary home directory.
 * search_ofds takes no path, so a TempHome must be constructed before the call for the listing to
 * fall inside it; the module tests instead write a JSON file with add_ofd and hand the returned
 * path to a constructor or to set_module. A failed load is expected to surface as the JSON
 * library's type_error, and get_check_data is pinned to an empty string both with and without a
 * loaded module.
 */
#include "ofd/ofd.h"

#include "support/temp_home.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

std::string ofd_directory(const TempHome& home) {
    return home.path() + "/.local/share/sumtrail/modules/ofd";
}

// Creates the directory first because a fresh home has none; create_directories accepts one that
// already exists, so repeated calls work. A reused name must replace the earlier content: the
// loading test writes module.json twice and expects the second text.
std::string add_ofd(const TempHome& home, const std::string& name, const std::string& content) {
    fs::create_directories(ofd_directory(home));
    const std::string path = ofd_directory(home) + "/" + name;
    write_file(path, content);
    return path;
}

} // namespace

TEST(SearchOfds, FreshHomeCreatesTheOfdDirectoryAndSaysSoOnce) {
    TempHome home;
    OFD ofd;

    // Both calls get a capture of their own, so the message is pinned to the first call and its
    // absence to the second.
    testing::internal::CaptureStdout();
    const std::vector<std::string> first = ofd.search_ofds();
    const std::string first_output = testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    const std::vector<std::string> second = ofd.search_ofds();
    const std::string second_output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(first_output, "No modules directory found. Created one at " + ofd_directory(home) +
                                "\nPlease, download modules to that directory from my git.\n");
    EXPECT_EQ(second_output, "");
    EXPECT_TRUE(fs::is_directory(ofd_directory(home)));
    // Only the operator directory is made, not its store sibling.
    EXPECT_FALSE(fs::exists(home.stores()));
}

TEST(SearchOfds, ListsFilesAndSubdirectoriesSortedByName) {
    TempHome home;
    const std::string file = add_ofd(home, "taxcom.json", R"({"name": "T", "url": "u"})");
    const std::string subdirectory = ofd_directory(home) + "/archive";
    fs::create_directory(subdirectory);

    OFD ofd;
    // The subdirectory is created after the file yet comes first, because "archive" sorts before
    // "taxcom.json"; creation order would fail here.
    EXPECT_EQ(ofd.search_ofds(), (std::vector<std::string>{subdirectory, file}));
}

struct LoadCase {
    const char* label;
    const char* content;
    // Wide text, while the file holds UTF-8: the Cyrillic case fails if bytes are widened one at a
    // time instead of being decoded.
    const wchar_t* name;
    const wchar_t* url;
};

TEST(OFDModule, LoadsNameAndUrlIgnoringOtherMembers) {
    const LoadCase cases[] = {
        {"extra members of any type",
         R"({"name": "Taxcom", "token": 5, "url": "https://ofd.example/api", "extra": {"a": [1]}})",
         L"Taxcom", L"https://ofd.example/api"},
        {"url before name", R"({"url": "http://x", "name": "Первый ОФД"})", L"Первый ОФД",
         L"http://x"},
    };
    TempHome home;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const OFDModule module(add_ofd(home, "module.json", c.content));
        EXPECT_EQ(module.get_name(), c.name);
        EXPECT_EQ(module.get_url(), c.url);
    }
}

TEST(OFDModule, DefaultIsEmpty) {
    const OFDModule module;
    EXPECT_EQ(module.get_name(), L"");
    EXPECT_EQ(module.get_url(), L"");
}

// OFD hands out neither its module nor anything derived from it, so that the
// previous module stays current after a failed load cannot be seen from
// outside; what can be seen is that the failure arrives as the JSON reader's
// type error and the holder stays usable.
TEST(OFD, MissingUrlFailsWithTypeError) {
    TempHome home;
    const std::string good = add_ofd(home, "good.json", R"({"name": "Good", "url": "http://g"})");
    const std::string no_url = add_ofd(home, "no_url.json", R"({"name": "No url"})");

    // The braces matter: as a statement, OFDModule(no_url) would declare a default-constructed
    // variable called no_url and load nothing.
    EXPECT_THROW(OFDModule{no_url}, nlohmann::json::type_error);
    EXPECT_THROW(OFD{no_url}, nlohmann::json::type_error);

    OFD ofd(good);
    EXPECT_THROW(ofd.set_module(no_url), nlohmann::json::type_error);
    EXPECT_EQ(ofd.get_check_data("9289000100000001", "12345", "1234567890"), "");
    EXPECT_NO_THROW(ofd.set_module(good));
}

TEST(OFD, CheckDataIsEmptyBeforeAndAfterLoading) {
    TempHome home;
    const std::string path = add_ofd(home, "ofd.json", R"({"name": "Taxcom", "url": "http://t"})");

    OFD ofd;
    EXPECT_EQ(ofd.get_check_data("9289000100000001", "12345", "1234567890"), "");
    EXPECT_EQ(ofd.get_check_data("", "", ""), "");
    ofd.set_module(path);
    EXPECT_EQ(ofd.get_check_data("9289000100000001", "12345", "1234567890"), "");
    EXPECT_EQ(OFD(path).get_check_data("", "", ""), "");
}
