// The data folder: the default from XDG_DATA_HOME and HOME, and Set overriding it.
#include "engine/storage/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using vireo::test::ScopedEnvironment;

// Pins down which folder DataFolder answers with, first from the environment alone and then after
// an explicit choice. Each test shapes the environment or a temporary directory, then compares
// what DataFolder reports with the expected path. A choice made with Set outlives the call until
// Reset, so the default cases hold only while no choice is in force.
class DataFolderTest : public ::testing::Test {};

TEST_F(DataFolderTest, DefaultComesFromXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and falls through to HOME; with neither
    // usable, the folder is relative to the working directory.
    const Case cases[] = {
        {"/xdg/data", "/home/ada", "/xdg/data/vireo"},
        {"/xdg/data/", "/home/ada", "/xdg/data/vireo"},
        {nullptr, "/home/ada", "/home/ada/.local/share/vireo"},
        {"", "/home/ada", "/home/ada/.local/share/vireo"},
        {"relative/data", "/home/ada", "/home/ada/.local/share/vireo"},
        {nullptr, nullptr, "./vireo-data"},
        {"", "", "./vireo-data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        ScopedEnvironment env;
        env.Set("XDG_DATA_HOME", c.xdg);
        env.Set("HOME", c.home);
        // Normalising both sides lets "./vireo-data" match "vireo-data", so the place is compared
        // and not its spelling.
        EXPECT_EQ(DefaultDataFolder().lexically_normal(),
                  std::filesystem::path(c.expected).lexically_normal());
        // Without Set, Get follows the environment of the moment.
        EXPECT_EQ(DataFolder::Get(), DefaultDataFolder());
        EXPECT_EQ(DataFolder::PersistentDataPath(), DefaultDataFolder().generic_string());
    }
}

TEST_F(DataFolderTest, SetOverridesTheDefaultAndCreatesTheFolder) {
    vireo::test::TempDir dir;
    ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", "/xdg/data");
    const auto chosen = dir.Path() / "given" / "data";
    for (const std::string& spelling :
         {chosen.string(), chosen.string() + "/", chosen.string() + "//"}) {
        SCOPED_TRACE(spelling);
        DataFolder::Set(spelling);
        EXPECT_TRUE(std::filesystem::is_directory(chosen));
        // Get keeps the spelling it was given, and a path ending in a slash differs from one
        // without; PersistentDataPath drops the trailing slashes.
        EXPECT_EQ(DataFolder::Get(), std::filesystem::path(spelling));
        EXPECT_EQ(DataFolder::PersistentDataPath(), chosen.generic_string());
        env.Set("XDG_DATA_HOME", "/elsewhere");  // no longer consulted
        EXPECT_EQ(DataFolder::PersistentDataPath(), chosen.generic_string());
    }
    // Reset brings the environment back into play, with the value the loop set last.
    DataFolder::Reset();
    EXPECT_EQ(DataFolder::Get(), std::filesystem::path("/elsewhere/vireo"));
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedIsLoggedAndStillUsed) {
    vireo::test::TempDir dir;
    const auto plainFile = dir.Path() / "plain";
    std::ofstream(plainFile) << "not a folder";
    LogCapture capture;
    // A path below a plain file cannot be created, whatever rights the user has.
    DataFolder::Set(plainFile / "data");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Data folder"));
    EXPECT_EQ(DataFolder::Get(), plainFile / "data");
}

}  // namespace
}  // namespace engine
