/*
 * Checks at which point of a frame a web request reports its end. The parameterised test puts good
 * downloads, a form post, HTTP errors, a refused port and unusable addresses through the same
 * steps: attach a callback, wait without running frames, then run frames until the request is
 * done. The last test lets a callback replace the very request that is calling it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/FrameOrder.h"
#include "tests/engine/net/NetFixture.h"

namespace vireo::test {
namespace {

using engine::FrameStep;
using engine::WebRequest;
using engine::WebRequests;

// One way of starting a request and whether it should succeed. `start` is offered everything a
// case might need, and each case leaves unnamed what it does not use.
struct TimingCase {
    const char* name;
    std::function<std::unique_ptr<WebRequest>(WebRequests&, ContentServer&, const ClosedPort&,
                                              const std::filesystem::path& out)>
        start;
    bool succeeds;
};

class CompletionTiming : public NetTest, public ::testing::WithParamInterface<TimingCase> {
protected:
    ClosedPort closed;
};

// Completions arrive only inside FrameStep::DeliverCompletions: nothing is done between
// frames however long one waits, and the callback runs between the hooks placed around the
// service's own hook.
TEST_P(CompletionTiming, ArriveOnlyInsideTheDeliveryStep) {
    // The fixture's own world already got its service in the constructor, too early to place a
    // hook ahead of it, so the test uses a new world.
    engine::World w;
    bool inStep = false;
    w.AddFrameHook(FrameStep::DeliverCompletions, [&] { inStep = true; });
    // This call must stay between the two AddFrameHook calls. Hooks of one step run in the order
    // they were added, so `inStep` is true just while the service's hook runs.
    WebRequests& service = WebRequests::Of(w);
    w.AddFrameHook(FrameStep::DeliverCompletions, [&] { inStep = false; });
    server.SetContent("/a.txt", "alpha");

    auto r = GetParam().start(service, server, closed, out);
    int calls = 0;
    bool calledInStep = false;
    r->OnComplete([&](WebRequest&) {
        ++calls;
        calledInStep = inStep;
    });
    // Gives a loopback transfer time to finish in the background; the request must still not be
    // done, as no frame has run.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(r->IsDone());

    // The deadline keeps a lost completion from hanging the test.
    const double end = Now() + 3;
    while (!r->IsDone() && Now() < end) {
        w.RunFrame(1 / 60.0);
        if (!service.WaitForActivity(0.005))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->IsDone());
    EXPECT_EQ(r->Succeeded(), GetParam().succeeds) << r->Error();
    // Two more frames would expose a callback that runs twice.
    w.RunFrames(2, 1 / 60.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(calledInStep);
}

INSTANTIATE_TEST_SUITE_P(
    , CompletionTiming,
    ::testing::Values(
        TimingCase{
            "Memory",
            [](WebRequests& n, ContentServer& s, auto&, auto&) { return n.Get(s.Url("/a.txt")); },
            true},
        TimingCase{"File",
                   [](WebRequests& n, ContentServer& s, auto&, const std::filesystem::path& out) {
                       return n.GetToFile(s.Url("/a.txt"), out / "a.txt");
                   },
                   true},
        TimingCase{"Post",
                   [](WebRequests& n, ContentServer& s, auto&, auto&) {
                       return n.PostForm(s.Url("/form"), {{"k", "v"}});
                   },
                   true},
        TimingCase{
            "HttpError",
            [](WebRequests& n, ContentServer& s, auto&, auto&) { return n.Get(s.Url("/none")); },
            false},
        TimingCase{"Refused",
                   [](WebRequests& n, auto&, const ClosedPort& p, auto&) { return n.Get(p.Url()); },
                   false},
        TimingCase{
            "Unresolvable",
            [](WebRequests& n, auto&, auto&, auto&) { return n.Get("http://host.invalid/"); },
            false},
        TimingCase{"BadAddress",
                   [](WebRequests& n, auto&, auto&, auto&) { return n.Get("mailto:x@y"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetTest, ACallbackMayDestroyItsRequestAndStartAnother) {
    server.SetContent("/a.txt", "alpha");
    server.SetContent("/b.txt", "beta");
    std::unique_ptr<WebRequest> current = net.Get(server.Url("/a.txt"));
    std::string second;
    current->OnComplete([&](WebRequest& done) {
        EXPECT_EQ(done.Text(), "alpha");
        // The assignment destroys the finished request while its callback is still running, so
        // `done` must not be used after this line.
        current = net.Get(server.Url("/b.txt"));  // destroys `done`
        current->OnComplete([&](WebRequest& r) { second = std::string(r.Text()); });
    });
    // Waits on the text and not on IsDone, because `current` changes to another request along the
    // way.
    ASSERT_TRUE(RunUntil([&] { return !second.empty(); }));
    EXPECT_EQ(second, "beta");
}

}  // namespace
}  // namespace vireo::test
