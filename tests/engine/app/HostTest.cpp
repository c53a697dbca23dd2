// The host's frame loop: each way a run ends runs the quit callbacks once, before the
// settings are saved.
#include "engine/app/Host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Counts its updates and quit callbacks; the quit callback stores a setting, and `onUpdate`
// runs at each update.
struct QuitWatcher : Component {
    // Called after `updates` is raised, so a test for 2 acts within the second update.
    std::function<void(QuitWatcher&)> onUpdate;
    int updates = 0;
    int quits = 0;
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate(*this);
    }
    void OnApplicationQuit() override {
        ++quits;
        // Stores the running count rather than a flag: a second callback before the save would
        // leave 2 in the file, and a save ahead of the callback would miss the value.
        Settings::SetInt("quitcallbacks", quits);
    }
};

TEST(Host, EveryEndOfARunCallsTheQuitCallbacksOnceBeforeSavingTheSettings) {
    const struct Case {
        const char* name;
        std::function<void(QuitWatcher&)> onUpdate;
        // For the cases that stop themselves, 50 is only a ceiling: a stop that fails shows up as
        // a wrong update count, not as a hang.
        long frames;
        int updates;
        bool interrupted;
    } cases[] = {
        {"the frame limit", nullptr, 3, 3, false},
        {"a quit request",
         [](QuitWatcher& w) {
             if (w.updates == 2) w.GetWorld().Quit();
         },
         50, 2, false},
        {"SIGTERM",
         [](QuitWatcher& w) {
             // raise returns only after the signal's handler has run, so the update finishes
             // normally and the loop ends after it.
             if (w.updates == 2) std::raise(SIGTERM);
         },
         50, 2, true},
        {"SIGINT",
         [](QuitWatcher& w) {
             if (w.updates == 1) std::raise(SIGINT);
         },
         50, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so a count saved by an earlier one cannot satisfy the
        // check.
        vireo::test::TempDir dir;
        int quits = 0;
        {
            HostOptions options;
            options.dataDir = dir.Path();
            options.frames = c.frames;
            options.fast = true;
            Host host(options);
            ASSERT_TRUE(host.Ready()) << host.Error();
            auto* watcher = host.GetWorld().CreateObject("Watcher")->AddComponent<QuitWatcher>();
            watcher->onUpdate = c.onUpdate;
            EXPECT_EQ(host.Run(), 0);
            EXPECT_EQ(watcher->updates, c.updates);
            EXPECT_EQ(host.Summary().interrupted, c.interrupted);
            // Copied out because the watcher does not outlive the host, which is destroyed at the
            // end of this block, before the settings file is opened.
            quits = watcher->quits;
        }
        EXPECT_EQ(quits, 1);
        auto store = SettingsStore::Open(dir.Path() / "settings.db");
        ASSERT_TRUE(store) << store.error();
        EXPECT_EQ(store.value()->GetInt("quitcallbacks"), 1);
    }
}

}  // namespace
}  // namespace engine
