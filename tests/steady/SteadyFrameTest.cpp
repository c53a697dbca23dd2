// The application's main scene with the demo catalogue on the demo content server: once
// start-up has settled (the lists are filled, the download panel and the splash are gone, no
// transfer is pending), 300 more frames allocate nothing, counted at the allocator (so the C
// libraries underneath count too): on the first-start prompts, on the main screen, and with a
// category's list open. Each frame is also rendered headless at 1080 x 1920, the user
// interface drawn, and left out of the count: Mesa's llvmpipe allocates for every draw call
// (bench/ui measures the canvas pass's allocations against the driver's for the same draws).
// The last frame of each case is written to /tmp/vireo-steady-N.png.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "arsdk/session/ArSession.h"
#include "bench/support/CountAllocations.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gl/Renderer.h"
#include "engine/input/Screen.h"
#include "engine/net/WebRequests.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "src/app/AppRegister.h"
#include "src/app/MainAppHandler.h"
#include "src/download/AppManifestHandler.h"
#include "src/ui/ArCategoryItemList.h"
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
        engine::Status started = server.Start(VIREO_DEMO_SERVED);
        EXPECT_TRUE(started) << started.error();
        auto url = PrepareDemoContent(VIREO_DEMO_SERVED, server);
        EXPECT_TRUE(url) << url.error();
        manifestUrl = url.value_or("");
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

// Runs frames in real time until start-up, and what it set going (fades, the covers on
// screen), is over.
::testing::AssertionResult Settle(engine::World& world) {
    if (!test::RunUntil(
            world, [&] { return Settled(world); }, 30.0))
        return ::testing::AssertionFailure() << "start-up did not settle";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    test::RunUntil(
        world, [&] { return std::chrono::steady_clock::now() > until; }, 10.0);
    if (!test::RunUntil(
            world, [&] { return Settled(world); }, 30.0))
        return ::testing::AssertionFailure() << "transfers still pending";
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* name;
    bool returningUser;    // the disclaimer accepted and the tutorial watched before
    const char* category;  // a category whose list is open in the steady frames
    const char* shownRow;  // a row of that list, shown
};

TEST_F(SteadyFrames, AllocateNothingOnceStartUpHasSettled) {
    const Case cases[] = {
        {"a first start (the disclaimer and tutorial prompts)", false, nullptr, nullptr},
        {"a returning user (the main screen)", true, nullptr, nullptr},
        {"a category's list open, its covers shown", true, "museums", "AccademiaCarrara"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::SetSize(1080, 1920);
        test::TempDir data;
        engine::DataFolder::Set(data.Path());
        auto settings = engine::SettingsStore::InMemory();
        engine::Settings::Use(settings.get());
        if (c.returningUser) {
            engine::Settings::SetInt("disclaimerread", 1);
            engine::Settings::SetInt("tutorialwatched", 1);
        }
        arsdk::ArSession::Reset();
        auto world = std::make_unique<engine::World>();
        ASSERT_EQ(engine::SceneManager::LoadScene(*world, 1).error(), "");
        ASSERT_TRUE(Settle(*world));
        if (c.category) {
            MainAppHandler::Instance.Get()->OpenCategory(c.category);
            ASSERT_TRUE(Settle(*world));
            const ArCategoryItemList* list =
                MainAppHandler::Instance.Get()->defaultCategoryItemList.Get();
            ASSERT_NE(list, nullptr);
            const engine::Transform* row =
                list->listRoot->GetGameObject().GetTransform().Find(c.shownRow);
            ASSERT_TRUE(row && row->GetGameObject().ActiveInHierarchy()) << c.shownRow;
        }

        auto renderer = engine::Renderer::CreateHeadless(*world);
        ASSERT_TRUE(renderer) << renderer.error();
        auto render = [&] {
            engine::Status drawn = (*renderer)->RenderNow(*world);
            EXPECT_TRUE(drawn) << drawn.error();
        };
        for (int i = 0; i < 3; ++i) {  // uploads, the texts' first layouts
            world->RunFrame(1 / 60.0);
            render();
        }

        // The frame and its drawing; what the graphics driver allocates inside its own calls
        // is its business (Mesa allocates in draw calls), where the build can tell it apart.
        const bool countDrawing = bench::CanTellDriverAllocations();
        bench::CountDriverAllocations(countDrawing);
        std::array<long, kSteadyFrames> perFrame{};
        for (long& count : perFrame) {
            const long before = bench::Allocations();
            const long driverBefore = bench::DriverAllocations();
            world->RunFrame(1 / 60.0);
            if (countDrawing) render();
            count = bench::Allocations() - before - (bench::DriverAllocations() - driverBefore);
            if (!countDrawing) render();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bench::CountDriverAllocations(false);
        long total = 0;
        std::string frames;
        for (std::size_t i = 0; i < perFrame.size(); ++i) {
            total += perFrame[i];
            if (perFrame[i] && frames.size() < 200)
                frames += " " + std::to_string(i) + ":" + std::to_string(perFrame[i]);
        }
        EXPECT_EQ(total, 0) << "allocations in steady frames (frame:count):" << frames;
        if (auto shot = (*renderer)->ReadFrame()) {
            const std::string file = "/tmp/vireo-steady-" + std::to_string(++index) + ".png";
            stbi_write_png(file.c_str(), shot->width, shot->height, 4, shot->rgba.data(),
                           shot->width * 4);
        }
        renderer->reset();

        world.reset();
        engine::Settings::Use(nullptr);
        engine::DataFolder::Reset();
    }
}

}  // namespace
}  // namespace vireo
