// A process killed at a random moment while saving leaves the last completed save: a child
// saves whole generations of keys in a loop, the parent kills it with SIGKILL and checks
// that the file holds one complete generation and that generations never go backwards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

constexpr int kKeys = 200;
constexpr int kNone = -1;

std::string Key(int i) {
    return "key " + std::to_string(i);
}
std::string PadKey(int i) {
    return "pad " + std::to_string(i);
}
// A value wide enough that one save spans many database pages.
std::string Pad(int generation) {
    return std::to_string(generation) + std::string(300, '.');
}

// Runs in the forked child until killed; never returns into the test framework.
[[noreturn]] void SaveGenerationsForever(const std::filesystem::path& file) {
    try {
        auto opened = SettingsStore::Open(file);
        if (!opened) _exit(2);
        std::unique_ptr<SettingsStore> store = std::move(opened).value();
        for (int generation = store->GetInt(Key(0), kNone) + 1;; ++generation) {
            // Every few generations the save also starts with a delete-all.
            if (generation % 5 == 0) store->DeleteAll();
            for (int i = 0; i < kKeys; ++i) {
                store->SetInt(Key(i), generation);
                store->SetString(PadKey(i), Pad(generation));
            }
            if (!store->Save()) _exit(3);
        }
    } catch (...) {
        _exit(4);
    }
}

// The generation every key holds, or kNone when there are no keys; fails the test when
// the keys disagree or only some are there.
int ConsistentGeneration(const SettingsStore& store) {
    int present = 0;
    for (int i = 0; i < kKeys; ++i) {
        present += store.HasKey(Key(i)) ? 1 : 0;
        present += store.HasKey(PadKey(i)) ? 1 : 0;
    }
    if (present == 0) return kNone;
    EXPECT_EQ(present, 2 * kKeys) << "a save was only partly written";
    const int generation = store.GetInt(Key(0), kNone);
    int disagreeing = 0;
    for (int i = 0; i < kKeys; ++i) {
        disagreeing += store.GetInt(Key(i), kNone) != generation ? 1 : 0;
        disagreeing += store.GetString(PadKey(i)) != Pad(generation) ? 1 : 0;
    }
    EXPECT_EQ(disagreeing, 0) << "keys disagree with generation " << generation;
    return generation;
}

TEST(SettingsDurabilityTest, KilledWhileSavingLeavesTheLastCompleteSave) {
    vireo::test::TempDir dir;
    const auto file = dir.Path() / "settings.db";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(5, 250);

    int previous = kNone;
    for (int round = 0; round < 15; ++round) {
        const int delay = delayMs(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) +
                     " ms");
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) SaveGenerationsForever(file);

        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself with exit status " << WEXITSTATUS(status);

        LogCapture capture;
        auto store = SettingsStore::Open(file);
        ASSERT_TRUE(store.ok()) << store.error();
        EXPECT_FALSE(capture.Contains(LogLevel::Error, "corrupt"));
        const int generation = ConsistentGeneration(*store.value());
        if (::testing::Test::HasFailure()) return;
        EXPECT_GE(generation, previous) << "an older save came back";
        previous = generation;
    }
    EXPECT_GT(previous, 0) << "the children completed no more than one save";
}

}  // namespace
}  // namespace engine
