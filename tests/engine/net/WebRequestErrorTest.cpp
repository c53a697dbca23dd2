/*
 * Checks how web requests end when they do not succeed: by error, stall, abort or loss of their
 * owner. The parameterised cases prepare the server, then request one address both into memory and
 * into a file, and expect the same error text and response code from each. The later tests slow or
 * hang the server so that a transfer is caught midway. The file-based tests then look into the
 * `out` folder, which must hold neither the target nor a partial download.
 */
#include <gtest/gtest.h>

#include "tests/engine/net/NetFixture.h"

namespace vireo::test {
namespace {

using engine::WebRequest;
using engine::WebRequests;
namespace web_error = engine::web_error;

// A failure to stage and the result it should give. `address` may also set server rules, so it has
// to be called before the requests start.
struct ErrorCase {
    const char* name;
    // Prepares the server and gives the address to request.
    std::function<std::string(ContentServer&, const ClosedPort&)> address;
    std::string error;
    // The last status received, or 0 when no response came. A transfer that breaks after its
    // headers still keeps 200.
    long responseCode;
};

class RequestErrors : public NetTest, public ::testing::WithParamInterface<ErrorCase> {
protected:
    ClosedPort closed;
};

TEST_P(RequestErrors, EndWithTheirTextAndLeaveNoFile) {
    const ErrorCase& c = GetParam();
    // At 200000 bytes, the cases that cut the body at 5000 stop well short of the end.
    Serve("data.bin", Pattern(200000));
    const std::string url = c.address(server, closed);

    auto toMemory = net.Get(url);
    const auto target = out / "data.bin";
    auto toFile = net.GetToFile(url, target);
    ASSERT_TRUE(RunUntil([&] { return toMemory->IsDone() && toFile->IsDone(); }));

    // Both ways of receiving must report the same failure.
    for (const WebRequest* r : {toMemory.get(), toFile.get()}) {
        EXPECT_EQ(r->Error(), c.error);
        EXPECT_FALSE(r->Succeeded());
        EXPECT_EQ(r->ResponseCode(), c.responseCode);
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(Listing(out).empty());  // no temporary file either
}

INSTANTIATE_TEST_SUITE_P(
    , RequestErrors,
    ::testing::Values(
        ErrorCase{"NotFound", [](ContentServer& s, auto&) { return s.Url("/missing.bin"); },
                  "HTTP/1.1 404 Not Found", 404},
        ErrorCase{"ServerError",
                  [](ContentServer& s, auto&) {
                      // The file exists, so the status comes from the rule and not from the
                      // lookup.
                      s.SetRule("/data.bin", {.status = 500});
                      return s.Url("/data.bin");
                  },
                  "HTTP/1.1 500 Internal Server Error", 500},
        ErrorCase{"Forbidden",
                  [](ContentServer& s, auto&) {
                      s.SetRule("/data.bin", {.status = 403});
                      return s.Url("/data.bin");
                  },
                  "HTTP/1.1 403 Forbidden", 403},
        ErrorCase{"Reset",
                  [](ContentServer& s, auto&) {
                      // The 200 has already arrived when the connection is reset, so the code
                      // looks fine and the error text alone tells of the failure.
                      s.SetRule("/data.bin", {.resetAfter = 5000});
                      return s.Url("/data.bin");
                  },
                  std::string(web_error::kReset), 200},
        ErrorCase{"TruncatedBody",
                  [](ContentServer& s, auto&) {
                      // The connection ends early without a reset, which is reported with a
                      // different text from the case above.
                      s.SetRule("/data.bin", {.truncateAfter = 5000});
                      return s.Url("/data.bin");
                  },
                  std::string(web_error::kCutShort), 200},
        ErrorCase{"RefusedPort", [](auto&, const ClosedPort& p) { return p.Url("/data.bin"); },
                  std::string(web_error::kConnect), 0},
        ErrorCase{"UnresolvableHost",
                  [](auto&, auto&) { return std::string("http://content.vireo.invalid/data.bin"); },
                  std::string(web_error::kResolve), 0},
        ErrorCase{"RedirectLoop",
                  [](ContentServer& s, auto&) {
                      // The two paths point at each other, so following ends only at the redirect
                      // limit, with 302 as the last status.
                      s.SetRedirect("/a", "/b");
                      s.SetRedirect("/b", "/a");
                      return s.Url("/a");
                  },
                  std::string(web_error::kTooManyRedirects), 302},
        ErrorCase{"RedirectToLocalFile",
                  [](ContentServer& s, auto&) {
                      // A redirect may not lead to a local file. The text is the same as for
                      // asking for such an address directly, but 302 instead of 0 shows that a
                      // server answered first.
                      s.SetRedirect("/a", "file:///etc/hostname");
                      return s.Url("/a");
                  },
                  std::string(web_error::kBadAddress), 302},
        ErrorCase{"NotHttp", [](auto&, auto&) { return std::string("file:///etc/hostname"); },
                  std::string(web_error::kBadAddress), 0},
        ErrorCase{"NotAnAddress", [](auto&, auto&) { return std::string("no address at all"); },
                  std::string(web_error::kBadAddress), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetTest, UnresolvableHostFailsWithoutWaitingForAResolver) {
    const double start = Now();
    // The ".invalid" top-level domain is reserved and does not resolve. The trailing dot, which
    // marks a fully qualified name, must not hide that.
    auto r = net.Get("https://cdn.example.invalid./manifest.bin");
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), web_error::kResolve);
    // The bound is tight so that a slow lookup would fail the test even if it ended in the right
    // error.
    EXPECT_LT(Now() - start, 0.5);
}

class Stalls : public NetTest, public ::testing::WithParamInterface<vireo::test::ServeRule> {};

TEST_P(Stalls, EndAfterTheStallTimeout) {
    engine::WebRequestSettings settings;
    settings.stallTimeoutSeconds = 0.5;
    // The settings are not tied to one service object, and they are set before the request starts
    // so that the short timeout applies to it.
    WebRequests::SetSettings(settings);
    Serve("data.bin", Pattern(100000));
    server.SetRule("/data.bin", GetParam());
    const double start = Now();
    auto r = net.GetToFile(server.Url("/data.bin"), out / "data.bin");
    // The stall limit of 0.5 s lies well inside the 3 s this waits, while the 30 s delay lies far
    // outside it, so only the timeout can end that case in time.
    ASSERT_TRUE(RunUntilDone(*r));
    const double took = Now() - start;
    EXPECT_EQ(r->Error(), web_error::kStalled);
    // The bounds leave some slack around 0.5 s for timer precision and for the frame that delivers
    // the end.
    EXPECT_GE(took, 0.45);
    EXPECT_LT(took, 1.5);
    EXPECT_TRUE(Listing(out).empty());
}

INSTANTIATE_TEST_SUITE_P(, Stalls,
                         ::testing::Values(ServeRule{.delaySeconds = 30},  // no response at all
                                           ServeRule{.hangAfter = 3000}),  // stops mid-body
                         [](const auto& info) {
                             // Only the second rule sets hangAfter. The first keeps its negative
                             // default, which is what tells the two names apart.
                             return std::string(info.param.hangAfter >= 0 ? "MidBody"
                                                                          : "BeforeResponse");
                         });

TEST_F(NetTest, AbortEndsAtOnceWithoutCallbackOrFile) {
    Serve("slow.bin", Pattern(100000));
    // 100000 bytes at 50000 a second take about 2 s, so the transfer is still running when it is
    // aborted.
    server.SetRule("/slow.bin", {.bytesPerSecond = 50000});
    const auto target = out / "slow.bin";
    auto r = net.GetToFile(server.Url("/slow.bin"), target);
    int calls = 0;
    r->OnComplete([&](WebRequest&) { ++calls; });
    // Waiting for the first bytes means there is a started transfer to clean up, not just a queued
    // one.
    ASSERT_TRUE(RunUntil([&] { return r->BytesReceived() > 0; }));
    r->Abort();
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), web_error::kAborted);
    // Any completion still queued would be delivered in these frames. Abort has ended the request
    // already, without its callback.
    world.RunFrames(3, 1 / 60.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(net.PendingCount(), 0u);
    EXPECT_TRUE(Listing(out).empty());

    r->Abort();  // again: nothing changes
    EXPECT_EQ(r->Error(), web_error::kAborted);
}

TEST_F(NetTest, AbortAfterTheEndChangesNothing) {
    Serve("a.txt", "alpha");
    auto r = net.Get(server.Url("/a.txt"));
    ASSERT_TRUE(RunUntilDone(*r));
    // A request that has finished keeps its result: Abort neither sets an error nor discards the
    // text.
    r->Abort();
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->Text(), "alpha");
}

TEST_F(NetTest, DroppingARunningRequestAbortsIt) {
    Serve("slow.bin", Pattern(100000));
    server.SetRule("/slow.bin", {.bytesPerSecond = 50000});
    auto r = net.GetToFile(server.Url("/slow.bin"), out / "slow.bin");
    r->OnComplete([](WebRequest&) { ADD_FAILURE() << "completion of a dropped request"; });
    ASSERT_TRUE(RunUntil([&] { return r->BytesReceived() > 0; }));
    // Destroying the object is the abort here. With no request left to ask, the result is read
    // from the pending count and the folder.
    r.reset();
    world.RunFrames(3, 1 / 60.0);
    EXPECT_EQ(net.PendingCount(), 0u);
    EXPECT_TRUE(Listing(out).empty());
}

TEST_F(NetTest, DestroyingTheWorldAbortsItsRequests) {
    Serve("slow.bin", Pattern(100000));
    server.SetRule("/slow.bin", {.bytesPerSecond = 50000});
    // Declared outside the block so that it outlives the world, whose end must finish the request
    // as aborted.
    std::unique_ptr<WebRequest> r;
    {
        engine::World other;
        r = WebRequests::Of(other).Get(server.Url("/slow.bin"));
        other.RunFrame(1 / 60.0);
    }
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), web_error::kAborted);
    r->Abort();  // harmless after its service is gone
}

}  // namespace
}  // namespace vireo::test
