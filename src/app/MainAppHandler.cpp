/*
 * Drives the application from start-up to browsing. Awake subscribes to the AR layer and starts
 * it; its result, good or bad, leads through AfterInit to two routines running side by side, one
 * fading the splash and one fetching the catalogue. The catalogue routine stores the categories
 * and fills the lists; opening a category by name or the favourites does nothing until then.
 * Opening an item goes through a password check whose pending item is kept between the prompt and
 * its confirmation. Flags in the settings store remember the disclaimer, the tutorial and unlocked
 * items.
 */
#include "src/app/MainAppHandler.h"

#include <algorithm>

#include "arsdk/session/ArSession.h"
#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/LinkHandler.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/SystemLanguage.h"
#include "src/ar/ArCamera.h"
#include "src/download/AppManifestHandler.h"
#include "src/localisation/LanguageManager.h"
#include "src/localisation/MultiLanguageText.h"
#include "src/ui/ArCategoryItemList.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"

namespace vireo {

using engine::Log;
using engine::Settings;

bool MainAppHandler::TrackerlessSupported() {
    return arsdk::ArSession::AnchorsSupported();
}

// Maps the aspect ratio linearly onto 0 to 1: the phone aspect gives 0, the tablet aspect 1, the
// midpoint 0.5, and values beyond either end are clamped. A height of zero or less returns 0
// before the division.
float MainAppHandler::CanvasScalingFor(int width, int height) {
    if (height <= 0) return 0.f;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    return std::clamp((aspect - kPhoneAspect) / (kTabletAspect - kPhoneAspect), 0.f, 1.f);
}

float MainAppHandler::GetCanvasScalingWidthOrHeight() {
    return CanvasScalingFor(engine::Screen::Width(), engine::Screen::Height());
}

void MainAppHandler::Awake() {
    Instance = this;
    if (appStartCanvas) appStartCanvas->SetEnabled(true);
    // Subscribed before Begin, so a result reported during that call is not missed.
    arsdk::ArSession::Initialized().Add(this, &MainAppHandler::ArSdkInitialized);
    subscribed_ = true;
    // The AR layer starts initialising with the first camera; without one in the scene the
    // controller starts it, so start-up never waits for ever.
    (void)arsdk::ArSession::Begin(GetWorld());
}

void MainAppHandler::OnDestroy() {
    if (subscribed_)
        arsdk::ArSession::Initialized().Remove(this, &MainAppHandler::ArSdkInitialized);
    subscribed_ = false;
    // A newer handler may already have taken Instance in its own Awake; that one must stay
    // registered.
    if (Instance.Get() == this) Instance = nullptr;
}

void MainAppHandler::Start() {
    const float t = GetCanvasScalingWidthOrHeight();
    if (mainCanvasScaler) mainCanvasScaler->matchWidthOrHeight = t;
    // The scaling value doubles as the layout switch: exactly at the threshold counts as tablet,
    // and the two lists get opposite states.
    const bool tablet = t >= kTabletLayoutFrom;
    if (phoneLayoutCategoryList) phoneLayoutCategoryList->SetActive(!tablet);
    if (tabletLayoutCategoryList) tabletLayoutCategoryList->SetActive(tablet);
}

void MainAppHandler::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) GoBackBehaviour();
}

void MainAppHandler::OnApplicationQuit() {
    // The host saves again after the quit callbacks and fails the run if that fails too.
    if (engine::Status saved = Settings::Save(); !saved)
        Log::Warning("Could not save the settings: {0}", saved.error());
}

// An error is only logged. The routine starts either way, so the splash and the catalogue do not
// depend on AR working.
void MainAppHandler::ArSdkInitialized(int errorCode) {
    if (errorCode != 0) {
        Log::Error("AR SDK initialisation failed with error code {0}", errorCode);
    } else {
        Log::Info("AR SDK initialised");
    }
    (void)StartRoutine(AfterInit());
}

engine::Routine MainAppHandler::AfterInit() {
    if (ArCamera* cam = arCamera.Get()) {
        // Runs on the camera, not on this handler, and holds back the splash and the catalogue
        // until the camera's delayed set-up has ended.
        co_await engine::WaitFor(cam->StartRoutine(cam->DelayedInit()));
        // Looked up again because the camera may have been destroyed during the wait, which would
        // leave cam dangling.
        if (ArCamera* still = arCamera.Get()) still->Disable();
    }
    (void)StartRoutine(CloseSplash());
    (void)StartRoutine(ManifestRoutine());
}

engine::Routine MainAppHandler::CloseSplash() {
    co_await engine::WaitSeconds(kSplashWaitSeconds);
    // Fades by the frame's delta time, so full opacity takes about one second at normal time
    // scale. The clamp makes the loop end on exactly 0: from 0.1 with a 0.25 s frame it goes to 0,
    // not -0.15. The group is tested on each pass because it may vanish between frames.
    while (appStartCanvasGroup && appStartCanvasGroup->alpha > 0.f) {
        appStartCanvasGroup->alpha =
            std::max(0.f, appStartCanvasGroup->alpha - GetTime().DeltaTime());
        co_await engine::NextFrame();
    }
    if (appStartCanvas) appStartCanvas->SetEnabled(false);
    // Comes back at each start until AcceptDisclaimer has stored the key.
    if (!Settings::HasKey(kDisclaimerReadKey) && disclaimerPanel) disclaimerPanel->Open();
    if (!Settings::HasKey(kTutorialWatchedKey)) {
        // Stored before the panel opens, so the tutorial is not offered again even if nobody
        // watches it.
        Settings::SetInt(kTutorialWatchedKey, 1);
        if (tutorialPanel) tutorialPanel->Open();
    }
}

engine::Routine MainAppHandler::ManifestRoutine() {
    co_await engine::NextFrame();
    if (manifestDownloadPanel) {
        manifestDownloadPanel->Open(LanguageManager::GetText("message_downloadManifest"));
    }
    if (!manifestHandler) {
        Log::Error("No manifest handler is configured: the catalogue cannot be loaded");
        co_return;
    }
    // Repeats until one manifest has been read. The handler is tested after each wait, since it
    // can be destroyed while this routine is suspended, and the routine then gives up quietly.
    for (;;) {
        manifestHandler->DownloadManifest();
        while (manifestHandler && !manifestHandler->IsDone) co_await engine::NextFrame();
        if (!manifestHandler) co_return;
        ManifestReadResult read = manifestHandler->ManifestData->ReadFromBinary();
        if (read) {
            // Assigned only after a successful read, so until then categories stays null and the
            // guards in OpenCategory and OpenFavPage hold.
            categories = std::make_shared<CategoryList>(std::move(read.categories));
            std::size_t items = 0;
            for (const auto& c : *categories) items += c->items.size();
            Log::Info("Manifest arrived: {0} categories, {1} items", categories->size(), items);
            break;
        }
        // A file that arrived but cannot be read (an error page, a cut file) is fetched
        // again, as a failed transfer would be.
        Log::Error("The downloaded manifest cannot be read - {0} retrying in 2 seconds",
                   read.error);
        co_await engine::WaitSeconds(kManifestRetrySeconds);
        if (!manifestHandler) co_return;
    }
    // Reached only through the break, so FillLists can dereference categories without a check.
    FillLists();
    if (manifestDownloadPanel) manifestDownloadPanel->Close();
}

void MainAppHandler::FillLists() {
    for (const auto& category : *categories) {
        if (gpsItemList) gpsItemList->SetupList(category, this, false);
        for (const auto& list : categorySearchItemLists) {
            if (list) list->SetupList(category, this, false);
        }
    }
}

void MainAppHandler::OpenCategoryItemStorePage(const std::shared_ptr<ArCategoryItem>& item) {
    if (!item) return;
    // Only the key's presence matters, not its value, so an item unlocked once skips the prompt
    // from then on. The key is built from the item's name, so a renamed item asks again.
    if (item->acessPassword.empty() || Settings::HasKey(item->name + kHasPasswordSuffix)) {
        ShowStorePage(item);
        return;
    }
    if (!passwordPanel) return;
    // The panel may outlive this handler, so the callback holds a Ref and does nothing once the
    // handler is gone.
    passwordPanel->confirmButtonClicked = [self = engine::Ref<MainAppHandler>(this)] {
        if (MainAppHandler* handler = self.Get()) handler->PasswordCategoryConfirmed();
    };
    // Remembered for PasswordCategoryConfirmed, since the panel's callback carries no item; a
    // second request replaces the first.
    categoryToOpenOnPassConfirm = item;
    if (passwordField) passwordField->SetText("");
    passwordPanel->Open(LanguageManager::GetText("message_private_category"));
}

void MainAppHandler::PasswordCategoryConfirmed() {
    if (!categoryToOpenOnPassConfirm || !passwordPanel) return;
    const std::string typed = passwordField ? passwordField->text : std::string();
    // An exact, case-sensitive comparison. A mismatch reopens the panel with another message and
    // keeps both the callback and the pending item, so the user can try again at once.
    if (categoryToOpenOnPassConfirm->acessPassword != typed) {
        passwordPanel->Open(LanguageManager::GetText("message_private_wrongpass"));
        return;
    }
    Settings::SetInt(categoryToOpenOnPassConfirm->name + kHasPasswordSuffix, 1);
    passwordPanel->confirmButtonClicked = nullptr;
    ShowStorePage(categoryToOpenOnPassConfirm);
}

void MainAppHandler::ShowStorePage(const std::shared_ptr<ArCategoryItem>& item) {
    requestedStoreItem_ = item;
    Log::Info("Opening the store page of {0}", item->name);
}

void MainAppHandler::OpenCategory(const std::string& categoryName) {
    if (!categories) return;  // the catalogue is still loading
    for (const auto& category : *categories) {
        if (category->name == categoryName) {
            OpenCategory(category);
            return;
        }
    }
    Log::Error("Category: {0} NOT FOUND!", categoryName);
}

void MainAppHandler::OpenCategory(const std::shared_ptr<ArCategory>& category) {
    if (!category) return;
    // A category with a single item skips the list page but still passes the password check. An
    // empty category does go to the list page.
    if (category->items.size() == 1) {
        OpenCategoryItemStorePage(category->items.front());
        return;
    }
    if (defaultCategoryItemList) defaultCategoryItemList->SetupList(category, this, true);
    if (pageHandler) {
        pageHandler->OpenPage(defaultCategoryItemListPage.Get(),
                              PageHandler::PageAnimationDirection::Left, true, true);
    }
}

void MainAppHandler::OpenAppInfoPage() {
    // Works as a toggle: asking for the page while it was the last one opened goes back instead.
    if (pageHandler && pageHandler->LastOpenedPage() == appInfoPage.Get()) {
        GoBackBehaviour();
        return;
    }
    if (pageHandler) {
        pageHandler->OpenPage(appInfoPage.Get(), PageHandler::PageAnimationDirection::Left, true,
                              true);
    }
}

void MainAppHandler::OpenFavPage() {
    if (!categories) return;  // the catalogue is still loading
    if (pageHandler) {
        pageHandler->OpenPage(favPage.Get(), PageHandler::PageAnimationDirection::Left, true, true);
    }
    std::vector<std::shared_ptr<ArCategoryItem>> favourites;
    for (const auto& category : *categories) {
        for (const auto& item : category->items) {
            // Here the value must be 1, not just present, so an item stored with 0 is left out.
            // Results keep catalogue order.
            if (Settings::GetInt(item->FavouriteSettingsKey()) == 1) favourites.push_back(item);
        }
    }
    if (Page* page = favPage.Get()) {
        if (auto* list = page->GetGameObject().GetComponentInChildren<ArCategoryItemList>(true)) {
            list->SetupList(favourites, this, true);
        }
    }
}

void MainAppHandler::GoBackBehaviour() {
    // Ignored while a page is still opening, so quick repeated presses do not pile up page
    // changes.
    if (pageHandler && pageHandler->IsOpeningPage()) return;
    // While AR is on, going back does not reach the page handler: it switches the settings button
    // on, or does nothing once AR is stopping.
    if (IsArEnabled) {
        if (arStopping) return;
        if (settingsButton) settingsButton->SetActive(true);
        return;  // stopping the AR session arrives with the AR session's own code
    }
    if (pageHandler) pageHandler->GoBack();
}

void MainAppHandler::WatchTutorial() {
    Settings::SetInt(kTutorialWatchedKey, 1);
    const bool italian = LanguageManager::CurrentLanguage() == engine::SystemLanguage::Italian;
    (void)engine::LinkHandler::OpenURL(italian ? youtubeItalianTutorialLink
                                               : youtubeEnglishTutorialLink);
}

void MainAppHandler::AcceptDisclaimer() {
    Settings::SetInt(kDisclaimerReadKey, 1);
}

// Binds names to members for scene files, so the names here must stay in step with them.
// OpenCategory is overloaded, and the cast picks the version taking a name.
void MainAppHandler::Describe(engine::TypeBuilder<MainAppHandler>& t) {
    t.Field("manifestHandler", &MainAppHandler::manifestHandler)
        .Field("pageHandler", &MainAppHandler::pageHandler)
        .Field("manifestDownloadPanel", &MainAppHandler::manifestDownloadPanel)
        .Field("clearCachePanel", &MainAppHandler::clearCachePanel)
        .Field("messagePanel", &MainAppHandler::messagePanel)
        .Field("disclaimerPanel", &MainAppHandler::disclaimerPanel)
        .Field("tutorialPanel", &MainAppHandler::tutorialPanel)
        .Field("passwordPanel", &MainAppHandler::passwordPanel)
        .Field("passwordField", &MainAppHandler::passwordField)
        .Field("appInfoPage", &MainAppHandler::appInfoPage)
        .Field("favPage", &MainAppHandler::favPage)
        .Field("defaultCategoryItemListPage", &MainAppHandler::defaultCategoryItemListPage)
        .Field("defaultCategoryItemList", &MainAppHandler::defaultCategoryItemList)
        .Field("gpsItemList", &MainAppHandler::gpsItemList)
        .Field("categorySearchItemLists", &MainAppHandler::categorySearchItemLists)
        .Field("arObjectsRoot", &MainAppHandler::arObjectsRoot)
        .Field("phoneLayoutCategoryList", &MainAppHandler::phoneLayoutCategoryList)
        .Field("tabletLayoutCategoryList", &MainAppHandler::tabletLayoutCategoryList)
        .Field("settingsButton", &MainAppHandler::settingsButton)
        .Field("goBackButton", &MainAppHandler::goBackButton)
        .Field("mainCanvasScaler", &MainAppHandler::mainCanvasScaler)
        .Field("mainCanvas", &MainAppHandler::mainCanvas)
        .Field("pagesCanvas", &MainAppHandler::pagesCanvas)
        .Field("searchFieldCanvas", &MainAppHandler::searchFieldCanvas)
        .Field("bottomBarCanvas", &MainAppHandler::bottomBarCanvas)
        .Field("topBarCanvas", &MainAppHandler::topBarCanvas)
        .Field("appStartCanvas", &MainAppHandler::appStartCanvas)
        .Field("appStartCanvasGroup", &MainAppHandler::appStartCanvasGroup)
        .Field("searchInputField", &MainAppHandler::searchInputField)
        .Field("searchFieldPlaceholder", &MainAppHandler::searchFieldPlaceholder)
        .Field("arCamera", &MainAppHandler::arCamera)
        .Field("scaleSpeedMultiplier", &MainAppHandler::scaleSpeedMultiplier)
        .Field("youtubeItalianTutorialLink", &MainAppHandler::youtubeItalianTutorialLink)
        .Field("youtubeEnglishTutorialLink", &MainAppHandler::youtubeEnglishTutorialLink)
        .Field("arModeBeginStart", &MainAppHandler::arModeBeginStart)
        .Field("arModeStart", &MainAppHandler::arModeStart)
        .Field("arModeBeginEnd", &MainAppHandler::arModeBeginEnd)
        .Field("arModeEnd", &MainAppHandler::arModeEnd)
        .Method("OpenCategory", static_cast<void (MainAppHandler::*)(const std::string&)>(
                                    &MainAppHandler::OpenCategory))
        .Method("PasswordCategoryConfirmed", &MainAppHandler::PasswordCategoryConfirmed)
        .Method("OpenAppInfoPage", &MainAppHandler::OpenAppInfoPage)
        .Method("OpenFavPage", &MainAppHandler::OpenFavPage)
        .Method("GoBackBehaviour", &MainAppHandler::GoBackBehaviour)
        .Method("WatchTutorial", &MainAppHandler::WatchTutorial)
        .Method("AcceptDisclaimer", &MainAppHandler::AcceptDisclaimer);
}

}  // namespace vireo
