// ProcessState: every process-wide setting back at its start value, and a home of its own.
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "arsdk/session/ArSession.h"
#include "engine/core/Log.h"
#include "engine/device/LocationService.h"
#include "engine/input/Screen.h"
#include "engine/net/WebRequests.h"
#include "engine/resources/Resources.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Culture.h"
#include "src/app/MainAppHandler.h"
#include "src/catalogue/TextLookup.h"
#include "src/localisation/LanguageManager.h"

namespace vireo::test {
namespace {

// Each row changes one setting and has a check that tells whether it is at its start value. The
// check runs twice: it must fail after the change and hold after the reset.
TEST(ProcessStateTest, ResetPutsEverySettingBack) {
    // These two start values depend on the surroundings, so they are read before any row changes
    // them and not written out as constants. The lambdas below capture them by reference, which
    // works because both outlive the table.
    const std::filesystem::path defaultResources = engine::Resources::Root();
    const std::string deviceCulture = engine::Culture::Current();
    const struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> atStart;
    } cases[] = {
        {"screen", [] { engine::Screen::SetSize(10, 20); },
         [] { return engine::Screen::Width() == engine::Screen::kDefaultWidth; }},
        {"data folder", [] { engine::DataFolder::Set("/nowhere/data"); },
         [] { return engine::DataFolder::Get() == engine::DefaultDataFolder(); }},
        {"resources", [] { engine::Resources::SetRoot("/nowhere/resources"); },
         [&] { return engine::Resources::Root() == defaultResources; }},
        {"location", [] { engine::LocationService::SetPosition(45.7f, 9.7f); },
         [] { return !engine::LocationService::HasPosition(); }},
        {"culture", [] { engine::Culture::SetCurrent("de_DE"); },
         [&] { return engine::Culture::Current() == deviceCulture; }},
        {"settings", [] { engine::Settings::SetInt("disclaimerread", 1); },
         [] { return !engine::Settings::HasKey("disclaimerread"); }},
        {"web requests",
         [] {
             engine::WebRequestSettings settings;
             // One field stands for the whole settings object: 1 differs from the start value of
             // 10 that the check expects.
             settings.maxRedirects = 1;
             engine::WebRequests::SetSettings(settings);
         },
         [] { return engine::WebRequests::Settings().maxRedirects == 10; }},
        {"build scenes", [] { engine::SceneManager::SetBuildScenes({"Scenes/Main"}); },
         [] { return engine::SceneManager::BuildScenes().empty(); }},
        {"log level", [] { engine::Log::SetMinimumLevel(engine::LogLevel::Error); },
         [] { return engine::Log::MinimumLevel() == engine::LogLevel::Info; }},
        {"AR error", [] { arsdk::ArSession::SetForcedErrorCode(7); },
         [] { return !arsdk::ArSession::ForcedErrorCode(); }},
        {"AR anchors", [] { arsdk::ArSession::SetAnchorsSupported(false); },
         [] { return arsdk::ArSession::AnchorsSupported(); }},
        {"device language",
         [] { LanguageManager::SetDeviceLanguageOverride(engine::SystemLanguage::Italian); },
         [] {
             // The check resets the language manager itself, so that the language is chosen anew
             // under the override in force at that moment. With the override this gives Italian
             // and the check fails; once ProcessState::Reset has removed it, the device's own
             // language counts again.
             LanguageManager::Reset();
             return LanguageManager::CurrentLanguage() != engine::SystemLanguage::Italian;
         }},
        {"text lookup", [] { TextLookup::Set([](const std::string&) { return "x"; }); },
         [] { return TextLookup::GetText("key").empty(); }},
        {"AR mode", [] { MainAppHandler::CurrentARMode = MainAppHandler::ARMode::Trackerless; },
         [] { return MainAppHandler::CurrentARMode == MainAppHandler::ARMode::Tracker; }},
    };
    for (const Case& c : cases) {
        c.change();
        // Without this, a change that had no effect would let its row pass without testing the
        // reset. Being an ASSERT, it ends the whole test at the first such row.
        ASSERT_FALSE(c.atStart()) << c.name << " did not change";
        // Resetting inside the loop also means that each following row begins from the start
        // values.
        ProcessState::Reset();
        EXPECT_TRUE(c.atStart()) << c.name;
    }
}

// Makes a second ProcessState inside the one that the test program's main already holds, to see
// both what it sets up and what it gives back.
TEST(ProcessStateTest, TheDataFolderIsInATemporaryHomeUntilTheStateEnds) {
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    const std::string outerHome = std::getenv("HOME");
    std::filesystem::path home;
    {
        ProcessState state;
        // A copy of the path, still needed after the state that owns the folder is gone.
        home = state.Home();
        EXPECT_EQ(std::getenv("HOME"), home.string());
        // The default folder is worked out from the changed environment: XDG_DATA_HOME is
        // home/.local/share, and "vireo" is added to it.
        EXPECT_EQ(engine::DefaultDataFolder(), home / ".local" / "share" / "vireo");
        EXPECT_TRUE(std::filesystem::is_directory(home));
    }
    // HOME is back to the outer value, not merely unset, so such objects can be nested.
    EXPECT_EQ(std::getenv("HOME"), outerHome);
    EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
}  // namespace vireo::test
