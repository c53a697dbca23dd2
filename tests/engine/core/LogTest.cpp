/*
 * Sends messages through Log to two receivers at once, an in-memory capture and a file, then
 * checks that both hold the same formatted records after the level filter. A second test covers
 * turning level names into levels.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

TEST(Log, PlaceholdersLevelsContextAndSinks) {
    LogCapture log;
    World world;
    GameObject* panel = world.CreateObject("DownloadPanel");
    vireo::test::TempDir dir;
    const std::string path = (dir.Path() / "run.log").string();
    auto file = std::make_shared<FileLogSink>(path);
    ASSERT_TRUE(file->IsOpen());
    Log::AddSink(file);

    Log::Info("Could not download {0} - {1} retrying in {2} seconds", "manifest", "timeout", 2);
    // The number in braces picks the argument by position, not by order of appearance: {1} takes
    // "first" and {0} takes "second".
    Log::Warning(panel, "{1} before {0}", "second", "first");
    Log::SetMinimumLevel(LogLevel::Error);
    Log::Warning("dropped below the minimum level");
    Log::Error("kept");
    Log::SetMinimumLevel(LogLevel::Info);
    // The sink is detached and the test's own reference dropped before the file is read back
    // below.
    Log::RemoveSink(file.get());
    file.reset();

    auto records = log.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].message, "Could not download manifest - timeout retrying in 2 seconds");
    EXPECT_EQ(records[1].level, LogLevel::Warning);
    EXPECT_EQ(records[1].message, "first before second");
    EXPECT_EQ(records[1].context, "DownloadPanel");
    EXPECT_FALSE(log.Contains("dropped"));

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "[info] Could not download manifest - timeout retrying in 2 seconds\n"
              "[warning] DownloadPanel: first before second\n"
              "[error] kept\n");
}

TEST(Log, LevelNamesParse) {
    LogLevel l = LogLevel::Info;
    EXPECT_TRUE(ParseLogLevel("WARNING", l));
    EXPECT_EQ(l, LogLevel::Warning);
    // A failed parse must leave the output alone: l still holds Warning from the call before.
    EXPECT_FALSE(ParseLogLevel("verbose", l));
    EXPECT_EQ(l, LogLevel::Warning);
}

}  // namespace
}  // namespace engine
