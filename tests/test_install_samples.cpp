// scripts/install-sample-modules.sh, which the start command runs: it fills a
// missing or empty store module directory and touches nothing else.

#include "support/run_program.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// The path comes from the build as a macro, so the tests run the script in the source tree and
// need no installed copy.
const std::string script = SUMTRAIL_INSTALL_SAMPLES;

std::string sample_module(const std::string& name) {
    return std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + name;
}

// Lists one level of the directory by bare file name. A set drops the order in which the file
// system hands the entries out, so two directories compare equal when they hold the same names. A
// missing directory makes the iterator throw, which fails the test.
std::set<std::string> entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// The script copies the modules of modules/stores, which holds nothing else.
const std::set<std::string> samples = entries(SUMTRAIL_SAMPLE_MODULES);

// The script is an argument of bash, so it needs no execute permission. It is not told where the
// store directory is, which is why the tests make their TempHome before calling this.
ProgramRun install() {
    return run_program("/bin/bash", {script});
}

void expect_samples_installed(const TempHome& home) {
    // ASSERT leaves only this helper, not the test that called it. It spares the loop from reading
    // files that are not there.
    ASSERT_EQ(entries(home.stores()), samples);
    for (const std::string& name : samples)
        EXPECT_EQ(read_file(home.stores() + "/" + name), read_file(sample_module(name))) << name;
}

} // namespace

TEST(InstallSamples, CreatesAMissingDirectoryWithTheSamples) {
    TempHome home;
    const ProgramRun run = install();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Installed the sample store modules into " + home.stores() + "\n");
    expect_samples_installed(home);
}

TEST(InstallSamples, FillsAnEmptyDirectory) {
    TempHome home;
    fs::create_directories(home.stores());
    EXPECT_EQ(install().exit_code, 0);
    expect_samples_installed(home);
}

TEST(InstallSamples, LeavesADirectoryThatHoldsAnythingAlone) {
    TempHome home;
    // A user's own module under a sample's name, and a hidden file.
    for (const std::string& name : {std::string("common-layout.json"), std::string(".keep")}) {
        SCOPED_TRACE(name);
        // Both rounds share one home, so what the first one left has to go; otherwise the second
        // would find two entries.
        fs::remove_all(home.stores());
        home.add_store(name, "the user's own text");
        const ProgramRun run = install();
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(entries(home.stores()), std::set<std::string>{name});
        EXPECT_EQ(read_file(home.stores() + "/" + name), "the user's own text");
    }
}

TEST(InstallSamples, ASecondRunKeepsTheUsersChanges) {
    TempHome home;
    ASSERT_EQ(install().exit_code, 0);
    write_file(home.stores() + "/corner-shop.json", "edited");
    fs::remove(home.stores() + "/common-layout.json");
    EXPECT_EQ(install().exit_code, 0);
    // The deleted sample has to stay deleted: one file left is enough for the directory to count
    // as filled.
    std::set<std::string> left = samples;
    left.erase("common-layout.json");
    EXPECT_EQ(entries(home.stores()), left);
    EXPECT_EQ(read_file(home.stores() + "/corner-shop.json"), "edited");
}

TEST(InstallSamples, LeavesAFileInPlaceOfTheDirectoryAlone) {
    TempHome home;
    // Only the parent is made, so that the name of the store directory is still free for a plain
    // file.
    fs::create_directories(fs::path(home.stores()).parent_path());
    write_file(home.stores(), "not a directory");
    EXPECT_EQ(install().exit_code, 0);
    EXPECT_EQ(read_file(home.stores()), "not a directory");
}
