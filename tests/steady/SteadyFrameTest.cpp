// The application's main scene with the demo catalogue on the demo content server: once
// start-up has settled (the lists are filled, the download panel and the splash are gone, no
// transfer is pending), 300 more frames allocate nothing, counted at the allocator (so the C
// libraries underneath count too), for a first start and for a returning user.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "arsdk/session/ArSession.h"
#include "bench/support/CountAllocations.h"
#include "engine/core/World.h"
#include "engine/net/WebRequests.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "src/app/AppRegister.h"
#include "src/app/MainAppHandler.h"
#include "src/download/AppManifestHandler.h"
#include "src/ui/MessagePanel.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tools/vireo/DemoContent.h"
#include "tools/vireo/DemoServer.h"

namespace vireo {
namespace {

constexpr int kSteadyFrames = 300;

struct SteadyFrames : ::testing::Test {
    DemoServer server;
    std::string manifestUrl;

    SteadyFrames() {
        RegisterApplication();
        engine::SceneManager::SetBuildScenes({"Scenes/Initialization", "Scenes/Main"});
        std::string error;
        EXPECT_TRUE(server.Start(VIREO_DEMO_SERVED, &error)) << error;
        EXPECT_TRUE(PrepareDemoContent(VIREO_DEMO_SERVED, server, &manifestUrl, &error)) << error;
        AppManifestHandler::SetManifestUrlOverride(manifestUrl);
    }
    ~SteadyFrames() override {
        arsdk::ArSession::Reset();
        AppManifestHandler::SetManifestUrlOverride("");
    }
};

// Start-up is over and nothing is in flight.
bool Settled(engine::World& world) {
    const MainAppHandler* app = MainAppHandler::Instance.Get();
    return app && app->categories && !app->manifestDownloadPanel->IsOpen() &&
           !app->appStartCanvas->Enabled() && engine::WebRequests::Of(world).PendingCount() == 0;
}

TEST_F(SteadyFrames, AllocateNothingOnceStartUpHasSettled) {
    for (const bool returningUser : {false, true}) {
        SCOPED_TRACE(returningUser ? "a returning user" : "a first start");
        test::TempDir data;
        engine::DataFolder::Set(data.Path());
        auto settings = engine::SettingsStore::InMemory();
        engine::Settings::Use(settings.get());
        if (returningUser) {
            engine::Settings::SetInt("disclaimerread", 1);
            engine::Settings::SetInt("tutorialwatched", 1);
        }
        arsdk::ArSession::Reset();
        auto world = std::make_unique<engine::World>();
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadScene(*world, 1, &error)) << error;
        ASSERT_TRUE(test::RunUntil(
            *world, [&] { return Settled(*world); }, 30.0));
        // Two more seconds for what start-up set going (fades, the covers on screen).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        ASSERT_TRUE(test::RunUntil(
            *world, [&] { return std::chrono::steady_clock::now() > until; }, 10.0));
        ASSERT_TRUE(test::RunUntil(
            *world, [&] { return Settled(*world); }, 30.0));

        std::array<long, kSteadyFrames> perFrame{};
        for (long& count : perFrame) {
            const long before = bench::Allocations();
            world->RunFrame(1 / 60.0);
            count = bench::Allocations() - before;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        long total = 0;
        std::string frames;
        for (std::size_t i = 0; i < perFrame.size(); ++i) {
            total += perFrame[i];
            if (perFrame[i] && frames.size() < 200)
                frames += " " + std::to_string(i) + ":" + std::to_string(perFrame[i]);
        }
        EXPECT_EQ(total, 0) << "allocations in steady frames (frame:count):" << frames;

        world.reset();
        engine::Settings::Use(nullptr);
        engine::DataFolder::Reset();
    }
}

}  // namespace
}  // namespace vireo
