// The AR session: "initialised" on a later frame, once, with the real or a forced error
// code; the running state follows initialisation and the camera behaviour.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "arsdk/session/ArCameraBehaviour.h"
#include "arsdk/session/ArSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace arsdk {
namespace {

struct Session : ::testing::Test {
    Session() {
        ArSession::Initialized().Add([this](int code) {
            codes.push_back(code);
            frames.push_back(world.GetTime().FrameCount());
        });
    }
    engine::World world;
    std::vector<int> codes;
    std::vector<std::int64_t> frames;
};

TEST_F(Session, ReportsInitialisedOnceOnALaterFrame) {
    world.RunFrames(3, 1 / 60.);
    EXPECT_EQ(ArSession::State(), SessionState::NotStarted);
    ASSERT_TRUE(ArSession::Begin(world));
    EXPECT_FALSE(ArSession::Begin(world));  // one session per run
    EXPECT_EQ(ArSession::State(), SessionState::Initialising);
    EXPECT_TRUE(codes.empty());

    world.RunFrames(ArSession::kInitialisationFrames - 1, 1 / 60.);
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(ArSession::IsInitialized());
    world.RunFrames(1, 1 / 60.);
    ASSERT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(frames[0], 3 + ArSession::kInitialisationFrames);
    EXPECT_EQ(ArSession::State(), SessionState::Initialised);
    EXPECT_EQ(ArSession::ErrorCode(), 0);

    world.RunFrames(10, 1 / 60.);
    EXPECT_EQ(codes.size(), 1u);
}

TEST_F(Session, ForcedErrorCodeIsReportedAndKeepsTheSessionFromRunning) {
    struct Case {
        std::optional<int> forced;
        int code;
        SessionState state;
        bool runs;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 0, SessionState::Initialised, true},
        {0, 0, SessionState::Initialised, true},
        {3, 3, SessionState::Failed, false},
        {-1, -1, SessionState::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ArSession::Reset();
        codes.clear();
        ArSession::Initialized().Add([this](int code) { codes.push_back(code); });
        ArSession::SetForcedErrorCode(c.forced);
        ArSession::CameraStarted();
        ASSERT_TRUE(ArSession::Begin(world));
        EXPECT_FALSE(ArSession::IsRunning());  // not before initialisation has finished
        world.RunFrames(ArSession::kInitialisationFrames, 1 / 60.);
        EXPECT_EQ(codes, std::vector<int>{c.code});
        EXPECT_EQ(ArSession::State(), c.state);
        EXPECT_EQ(ArSession::ErrorCode(), c.code);
        EXPECT_TRUE(ArSession::IsInitialized());
        EXPECT_EQ(ArSession::IsRunning(), c.runs);
    }
}

TEST_F(Session, ResetDropsAPendingNotification) {
    ASSERT_TRUE(ArSession::Begin(world));
    ArSession::Reset();
    world.RunFrames(5, 1 / 60.);
    EXPECT_EQ(ArSession::State(), SessionState::NotStarted);

    // A new session in the same world delivers on its own schedule, once.
    std::vector<int> again;
    ArSession::Initialized().Add([&again](int code) { again.push_back(code); });
    ASSERT_TRUE(ArSession::Begin(world));
    world.RunFrames(ArSession::kInitialisationFrames - 1, 1 / 60.);
    EXPECT_TRUE(again.empty());
    world.RunFrames(3, 1 / 60.);
    EXPECT_EQ(again, std::vector<int>{0});
}

TEST_F(Session, ResetAfterTheSessionsWorldEndedLeavesOtherWorldsAlone) {
    // The session begins in a world that ends before delivering; the next world (often at the
    // same address) numbers its hooks from the same start, so a hook of the same id is not
    // the session's and must survive the reset.
    auto first = std::make_unique<engine::World>();
    ASSERT_TRUE(ArSession::Begin(*first));
    first.reset();
    auto next = std::make_unique<engine::World>();
    int ticks = 0;
    next->AddFrameHook(engine::FrameStep::DeliverCompletions, [&ticks] { ++ticks; });
    ArSession::Reset();
    next->RunFrames(2, 1 / 60.);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(ArSession::State(), SessionState::NotStarted);
}

TEST_F(Session, CameraBehaviourBeginsTheSessionAndSwitchesTheCamera) {
    engine::GameObject* cam = world.CreateObject("ARCamera");
    auto* sdk = cam->AddComponent<ArCameraBehaviour>();
    EXPECT_EQ(ArCameraBehaviour::Instance, sdk);
    EXPECT_EQ(ArSession::State(), SessionState::Initialising);
    EXPECT_TRUE(sdk->CameraOn());
    EXPECT_FALSE(ArSession::IsRunning());

    world.RunFrames(ArSession::kInitialisationFrames, 1 / 60.);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_TRUE(ArSession::IsRunning());

    sdk->SetEnabled(false);
    EXPECT_FALSE(ArSession::IsRunning());
    sdk->SetEnabled(true);
    EXPECT_TRUE(ArSession::IsRunning());
    cam->SetActive(false);  // an inactive object holds no camera on
    EXPECT_FALSE(ArSession::IsRunning());
    cam->SetActive(true);
    EXPECT_TRUE(ArSession::IsRunning());

    // A second behaviour becomes the instance; the camera runs while either is on.
    auto* other = world.CreateObject("Other")->AddComponent<ArCameraBehaviour>();
    EXPECT_EQ(ArCameraBehaviour::Instance, other);
    EXPECT_EQ(ArSession::ActiveCameras(), 2);
    world.Destroy(&other->GetGameObject());
    world.RunFrame(1 / 60.);
    EXPECT_EQ(ArSession::ActiveCameras(), 1);
    EXPECT_TRUE(ArSession::IsRunning());
    EXPECT_FALSE(ArCameraBehaviour::Instance);
    EXPECT_EQ(codes.size(), 1u);
}

}  // namespace
}  // namespace arsdk
