// The worker-thread digest: Done is published after the digest.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "src/download/RuntimeAppUtils.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

TEST(ThreadedHash, PublishesTheDigestBeforeDone) {
    test::TempDir dir;
    std::string content(2 << 20, 'a');
    std::ofstream(dir.Path() / "video.mp4", std::ios::binary) << content;
    // The expected digest is computed on this thread from the same file, so the test compares both
    // ways of hashing it.
    const std::string expected =
        RuntimeAppUtils::GetMd5HashOfFile((dir.Path() / "video.mp4").string());
    // An early Done would show up only in some thread timings, hence the repeated rounds.
    for (int round = 0; round < 8; ++round) {
        RuntimeAppUtils::ThreadedHash hash((dir.Path() / "video.mp4").string());
        while (!hash.Done()) std::this_thread::yield();  // the main thread polls
        EXPECT_EQ(hash.Hashtring(), expected);
    }
    // A file that cannot be read must still set Done, or the loop below would never end.
    RuntimeAppUtils::ThreadedHash missing((dir.Path() / "none").string());
    while (!missing.Done()) std::this_thread::yield();
    EXPECT_EQ(missing.Hashtring(), "");
}

}  // namespace
}  // namespace vireo
