/*
 * Gives a test a temporary home folder and puts the engine's, the AR layer's and the application's
 * global settings back to fixed start values. The same static reset runs when an object is made
 * and when it is destroyed, and can also be called without an object. It is a hand-kept list: a
 * global setting that is not named there carries over from one test to the next.
 */
#include "tests/support/ProcessState.h"

#include "arsdk/session/ArSession.h"
#include "engine/core/Log.h"
#include "engine/device/Gallery.h"
#include "engine/device/LinkHandler.h"
#include "engine/device/LocationService.h"
#include "engine/device/ShareSheet.h"
#include "engine/font/TextLayout.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/net/WebRequests.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/resources/Resources.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Culture.h"
#include "src/app/AppVersionImplementation.h"
#include "src/app/MainAppHandler.h"
#include "src/catalogue/TextLookup.h"
#include "src/download/AppManifestHandler.h"
#include "src/localisation/LanguageManager.h"

namespace vireo::test {

ProcessState::ProcessState() {
    const std::filesystem::path dataHome = Home() / ".local" / "share";
    std::filesystem::create_directories(dataHome);
    // The variables are set before Reset runs, so whatever looks up the home folder from there on
    // finds the temporary one.
    environment_.Set("HOME", Home().c_str());
    environment_.Set("XDG_DATA_HOME", dataHome.c_str());
    Reset();
}

ProcessState::~ProcessState() {
    // Runs before the members are destroyed, so the temporary home and its variables are still in
    // place. After it the environment goes first and the folder last, in reverse order of
    // declaration.
    Reset();
}

void ProcessState::Reset() {
    // Engine.
    engine::Input::Reset();
    engine::Screen::Reset();
    engine::DataFolder::Reset();
    engine::Resources::ResetRoot();
    engine::ResetFonts();  // loaded from the resources root
    engine::LocationService::Reset();
    engine::LinkHandler::Reset();
    engine::Gallery::Reset();
    engine::ShareSheet::Reset();
    engine::Culture::UseDevice();
    // Detaches a store that a test had put in, so that DeleteAll does not act on it.
    engine::Settings::Use(nullptr);
    engine::Settings::DeleteAll();
    engine::WebRequests::SetSettings({});
    engine::SceneManager::SetBuildScenes({});
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    engine::RenderSettings::Reset();
    engine::Shader::ResetGlobals();
    engine::Shader::ResetRegistry();
    // AR layer.
    arsdk::ArSession::Reset();
    // Application.
    LanguageManager::Reset();
    LanguageManager::SetDeviceLanguageOverride(std::nullopt);
    // Listeners left by one test would otherwise be called during a later one.
    LanguageManager::onRefresh.Clear();
    AppVersionImplementation::SetEditionOverride(std::nullopt);
    AppManifestHandler::SetManifestUrlOverride("");
    TextLookup::Set(nullptr);
    MainAppHandler::IsUsingCloud = false;
    MainAppHandler::CurrentARMode = MainAppHandler::ARMode::Tracker;
    MainAppHandler::IsArEnabled = false;
}

}  // namespace vireo::test
