// A host in a real window (CTest starts this program under xvfb-run where it is installed):
// the screen follows the window's drawable, and closing the window ends the run the normal
// way, quit callbacks run and settings saved.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/app/Host.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Runs `onUpdate` at each update; its quit callback stores a setting.
struct Driver : Component {
    std::function<void(Driver&)> onUpdate;
    int updates = 0;
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate(*this);
    }
    void OnApplicationQuit() override { Settings::SetInt("closedcleanly", 1); }
};

void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
}

TEST(WindowHost, TheScreenFollowsTheWindowAndClosingItEndsTheRunWithTheSettingsSaved) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (CTest runs this under xvfb-run)";
    vireo::test::TempDir dir;
    Screen::SetSize(320, 240);
    glm::vec2 resized{0.f};
    {
        HostOptions options;
        options.dataDir = dir.Path();
        options.display = DisplayChoice::Window;
        options.frames = 600;
        options.fast = true;
        Host host(options);
        ASSERT_TRUE(host.Ready()) << host.Error();
        EXPECT_EQ(Screen::Size(), glm::vec2(320.f, 240.f));
        auto* driver = host.GetWorld().CreateObject("Driver")->AddComponent<Driver>();
        driver->onUpdate = [&](Driver& d) {
            if (d.updates == 2) SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 300, 200);
            // The X server confirms the new size some frames later.
            if (resized.x == 0.f && Screen::Width() == 300) {
                resized = Screen::Size();
                PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            }
        };
        EXPECT_EQ(host.Run(), 0);
        EXPECT_TRUE(host.GetWorld().QuitRequested());
        EXPECT_LT(host.Summary().frames, 600);
        EXPECT_FALSE(host.Summary().interrupted);
    }
    EXPECT_EQ(resized, glm::vec2(300.f, 200.f));
    auto store = SettingsStore::Open(dir.Path() / "settings.db");
    ASSERT_TRUE(store) << store.error();
    EXPECT_EQ(store.value()->GetInt("closedcleanly"), 1);
}

}  // namespace
}  // namespace engine
