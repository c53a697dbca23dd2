/*
 * Checks the loopback content server itself, using real requests: shifting bytes, counting and
 * delaying requests, and refusing paths outside its folder. Other network tests lean on its rules
 * and counts to stage their cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/engine/net/NetFixture.h"

namespace vireo::test {
namespace {

TEST_F(NetTest, ServerShiftsChosenFilesByTheirOffset) {
    // Holds each byte value once, so wrapping at both ends is covered.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
    Serve("plain.bin", all);
    Serve("coded.bin", all);
    Serve("back.bin", all);
    server.SetRule("/coded.bin", {.byteShift = 7});
    server.SetRule("/back.bin", {.byteShift = -1});
    auto plain = net.Get(server.Url("/plain.bin"));
    auto coded = net.Get(server.Url("/coded.bin"));
    auto back = net.Get(server.Url("/back.bin"));
    ASSERT_TRUE(RunUntil([&] { return plain->IsDone() && coded->IsDone() && back->IsDone(); }));
    ASSERT_EQ(coded->Bytes().size(), 256u);
    EXPECT_EQ(plain->Text(), all);
    for (int i = 0; i < 256; ++i) {
        // Shifts wrap modulo 256: with 7, byte 250 is sent as 1; with -1, byte 0 is sent as 255,
        // written as +255 to keep the sum from going negative.
        EXPECT_EQ(coded->Bytes()[static_cast<std::size_t>(i)], (i + 7) % 256);
        EXPECT_EQ(back->Bytes()[static_cast<std::size_t>(i)], (i + 255) % 256);
    }
}

TEST_F(NetTest, ServerCountsRequestsPerPathAndDelays) {
    server.SetContent("/a", "a");
    Serve("b", "b");
    server.SetRule("/b", {.delaySeconds = 0.3});
    const double start = Now();
    auto a1 = net.Get(server.Url("/a"));
    auto a2 = net.Get(server.Url("/a"));
    auto b = net.Get(server.Url("/b"));
    auto missing = net.Get(server.Url("/c"));
    ASSERT_TRUE(
        RunUntil([&] { return a1->IsDone() && a2->IsDone() && b->IsDone() && missing->IsDone(); }));
    // The four requests overlap, but the wait cannot end before the delayed one does.
    EXPECT_GE(Now() - start, 0.3);
    EXPECT_EQ(b->Text(), "b");
    EXPECT_EQ(server.RequestCount("/a"), 2);
    EXPECT_EQ(server.RequestCount("/b"), 1);
    // A path with no content is still counted.
    EXPECT_EQ(server.RequestCount("/c"), 1);
    EXPECT_EQ(server.RequestCount("/d"), 0);
    EXPECT_EQ(server.TotalRequestCount(), 4);
}

TEST_F(NetTest, ServerRefusesPathsOutsideItsFolder) {
    // The file does exist one level above the served folder, so 403 means refused, not missing.
    // "%2e%2e" is ".." percent-encoded.
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    auto r = net.Get(server.BaseUrl() + "/%2e%2e/secret.txt");
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->ResponseCode(), 403);
}

}  // namespace
}  // namespace vireo::test
