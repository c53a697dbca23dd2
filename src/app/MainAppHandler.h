#pragma once
// The application controller: one per main scene. It owns the catalogue read from the
// manifest and ties the pages, panels and lists of the main scene together: the start-up
// (splash, first-run prompts, manifest download, filling the lists) and the browsing
// commands bound to the scene's buttons.
//
//   MainAppHandler::Instance->OpenCategory("Museums");   // its list page, or its only item
//   MainAppHandler::Instance->OpenFavPage();
//   MainAppHandler::GetCanvasScalingWidthOrHeight();     // 0 for 9:16, 1 for 3:4
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BoundEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "src/catalogue/ArCategory.h"
#include "src/ui/CategoryItemCommands.h"

namespace vireo {

class AppManifestHandler;
class ArCamera;
class ArCategoryItemList;
class MessagePanel;
class MultiLanguageText;
class Page;
class PageHandler;

class MainAppHandler : public engine::Component, public CategoryItemCommands {
public:
    enum class ARMode : std::int32_t { Tracker = 0, Trackerless = 1 };

    // Aspect ratios (width / height) that map to the canvas match values 0 and 1.
    static constexpr float kPhoneAspect = 0.5625f;  // 9:16
    static constexpr float kTabletAspect = 0.75f;   // 3:4
    // Match values from this one on use the tablet layout.
    static constexpr float kTabletLayoutFrom = 0.3f;
    static constexpr float kSplashWaitSeconds = 0.25f;
    static constexpr float kManifestRetrySeconds = 2.f;

    static constexpr const char* kDisclaimerReadKey = "disclaimerread";
    static constexpr const char* kTutorialWatchedKey = "tutorialwatched";
    static constexpr const char* kHasPasswordSuffix = "hasPassword";

    static inline engine::Ref<MainAppHandler> Instance;
    static inline bool IsUsingCloud = false;
    static inline ARMode CurrentARMode = ARMode::Tracker;
    static inline bool IsArEnabled = false;
    // Whether the AR layer supports ground-plane and mid-air anchors on this device.
    static bool TrackerlessSupported();

    // Run-time state.
    std::shared_ptr<CategoryList> categories;  // null until the manifest has been read
    std::shared_ptr<ArCategoryItem> categoryToOpenOnPassConfirm;
    bool arStopping = false;

    // Configured in the scene.
    engine::Ref<AppManifestHandler> manifestHandler;
    engine::Ref<PageHandler> pageHandler;
    engine::Ref<MessagePanel> manifestDownloadPanel;
    engine::Ref<MessagePanel> clearCachePanel;
    engine::Ref<MessagePanel> messagePanel;
    engine::Ref<MessagePanel> disclaimerPanel;
    engine::Ref<MessagePanel> tutorialPanel;
    engine::Ref<MessagePanel> passwordPanel;
    engine::Ref<engine::InputField> passwordField;
    engine::Ref<Page> appInfoPage;
    engine::Ref<Page> favPage;
    engine::Ref<Page> defaultCategoryItemListPage;
    engine::Ref<ArCategoryItemList> defaultCategoryItemList;
    engine::Ref<ArCategoryItemList> gpsItemList;
    std::vector<engine::Ref<ArCategoryItemList>> categorySearchItemLists;
    engine::Ref<engine::Transform> arObjectsRoot;
    engine::Ref<engine::GameObject> phoneLayoutCategoryList;
    engine::Ref<engine::GameObject> tabletLayoutCategoryList;
    engine::Ref<engine::GameObject> settingsButton;
    engine::Ref<engine::GameObject> goBackButton;
    engine::Ref<engine::CanvasScaler> mainCanvasScaler;
    engine::Ref<engine::Canvas> mainCanvas;
    engine::Ref<engine::Canvas> pagesCanvas;
    engine::Ref<engine::Canvas> searchFieldCanvas;
    engine::Ref<engine::Canvas> bottomBarCanvas;
    engine::Ref<engine::Canvas> topBarCanvas;
    engine::Ref<engine::Canvas> appStartCanvas;
    engine::Ref<engine::CanvasGroup> appStartCanvasGroup;
    engine::Ref<engine::InputField> searchInputField;
    engine::Ref<MultiLanguageText> searchFieldPlaceholder;
    engine::Ref<ArCamera> arCamera;
    float scaleSpeedMultiplier = 1.f;
    std::string youtubeItalianTutorialLink;
    std::string youtubeEnglishTutorialLink;
    engine::BoundEvent arModeBeginStart;
    engine::BoundEvent arModeStart;
    engine::BoundEvent arModeBeginEnd;
    engine::BoundEvent arModeEnd;

    // The canvas match for this screen: the aspect ratio's place between 9:16 and 3:4,
    // clamped to 0..1.
    static float GetCanvasScalingWidthOrHeight();
    static float CanvasScalingFor(int width, int height);

    // The AR layer's "initialised" notification: starts the after-init routine.
    void ArSdkInitialized(int errorCode);

    // Browsing commands.
    void OpenCategoryItemStorePage(const std::shared_ptr<ArCategoryItem>& item) override;
    void PasswordCategoryConfirmed();
    void OpenCategory(const std::string& categoryName);
    void OpenCategory(const std::shared_ptr<ArCategory>& category);
    void OpenAppInfoPage();
    void OpenFavPage();
    void GoBackBehaviour();
    void WatchTutorial();
    void AcceptDisclaimer();

    // The item whose store page was asked for last (null before any).
    const std::shared_ptr<ArCategoryItem>& RequestedStoreItem() const {
        return requestedStoreItem_;
    }

    static void Describe(engine::TypeBuilder<MainAppHandler>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    engine::Routine AfterInit();
    engine::Routine CloseSplash();
    engine::Routine ManifestRoutine();
    void FillLists();
    void ShowStorePage(const std::shared_ptr<ArCategoryItem>& item);

    bool subscribed_ = false;
    std::shared_ptr<ArCategoryItem> requestedStoreItem_;
};

}  // namespace vireo
