// The transfer folder of the content cache: owners read from file names, and the sweep that
// removes what no live process owns.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/DataFolder.h"
#include "src/cache/CacheIncoming.h"
#include "src/cache/CustomCache.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped).
long EndedProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(CacheIncoming, TheOwnerIsReadFromTheName) {
    struct Case {
        const char* name;
        std::optional<long> owner;
    };
    const std::vector<Case> cases = {
        {"transfer-4242-7", 4242},
        {"transfer-4242-7.part-4242-0", 4242},
        {"transfer-7.part-31337-2", 31337},  // the part suffix names its writer
        {"transfer-7", std::nullopt},
        {"transfer-0-1", std::nullopt},
        {"transfer--1", std::nullopt},
        {"notes.txt", std::nullopt},
        {"transfer-99999999999999999999-1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CacheIncoming::OwnerOf(c.name), c.owner) << c.name;
    const std::string fresh = CacheIncoming::NewTransferPath().filename().string();
    EXPECT_EQ(CacheIncoming::OwnerOf(fresh), static_cast<long>(::getpid())) << fresh;
    EXPECT_NE(CacheIncoming::NewTransferPath(), CacheIncoming::NewTransferPath());
}

TEST(CacheIncoming, TheSweepRemovesOnlyWhatNoLiveProcessOwns) {
    test::TempDir data;
    engine::DataFolder::Set(data.Path());
    ASSERT_TRUE(CustomCache::CreateCacheFolder());
    EXPECT_EQ(CacheIncoming::SweepAbandoned(), 0u);  // no folder yet: nothing to do
    fs::create_directories(CacheIncoming::Folder());

    const std::string self = std::to_string(::getpid());
    const std::string ended = std::to_string(EndedProcess());
    struct Case {
        std::string name;
        bool old;  // not written for two hours
        bool stays;
    };
    const std::vector<Case> cases = {
        {"transfer-" + self + "-1.part-" + self + "-0", true, true},  // this process
        {"transfer-" + self + "-2", false, true},
        {"transfer-" + ended + "-1.part-" + ended + "-0", false, false},  // an ended run
        {"transfer-" + ended + "-2", false, false},
        {"transfer-3", false, true},  // no owner in the name: kept while recent
        {"transfer-4", true, false},
    };
    for (const Case& c : cases) {
        const fs::path path = CacheIncoming::Folder() / c.name;
        std::ofstream(path) << "partial body";
        if (c.old)
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    EXPECT_EQ(CacheIncoming::SweepAbandoned(), 3u);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(CacheIncoming::Folder() / c.name), c.stays) << c.name;
    }
    engine::DataFolder::Reset();
}

}  // namespace
}  // namespace vireo
