// Work on a worker thread: the result is complete whenever Done() is seen (this test also runs
// under ThreadSanitizer).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/BackgroundTask.h"

namespace engine {
namespace {

TEST(BackgroundTask, PublishesTheResultBeforeDone) {
    for (int round = 0; round < 20; ++round) {
        BackgroundTask<std::vector<std::string>> task([round] {
            std::vector<std::string> parts;
            for (int i = 0; i < 1000; ++i) parts.push_back(std::to_string(i * round));
            return parts;
        });
        while (!task.Done()) std::this_thread::yield();  // the main thread polls
        ASSERT_EQ(task.Result().size(), 1000u);
        EXPECT_EQ(task.Result()[999], std::to_string(999 * round));
    }
}

TEST(BackgroundTask, DestroyingWaitsForTheWork) {
    int ran = 0;
    {
        BackgroundTask<int> task([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return ++ran;
        });
    }
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace engine
