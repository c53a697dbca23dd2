// A run whose settings cannot be saved at the end fails, and says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using vireo::test::Process;

// The data folder goes away while the program runs and a plain file takes its name, so the
// settings store's file is gone and no folder of that name can be made again. That stops the
// final save for any user, root included (a read-only folder would not stop root).
TEST(SaveFailure, ARunWhoseSettingsCannotBeSavedExitsNonZeroAndSaysWhy) {
    vireo::test::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    Process run({VIREO_BINARY, "run", "--seconds", "600", "--data-dir", data.string()});
    // By then the language of the first start is among the settings to save.
    ASSERT_TRUE(run.WaitForOutput("AR SDK initialised", 30)) << run.Output();
    std::filesystem::remove_all(data);
    std::ofstream(data) << "not a folder";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(20), 1) << run.Output();
    const std::string& out = run.Output();
    EXPECT_NE(
        out.find("Could not save the settings: cannot save " + (data / "settings.db").string()),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("interrupted"), std::string::npos) << "the run still ended cleanly\n" << out;
}

}  // namespace
