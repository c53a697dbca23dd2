#pragma once
// Fetches an item's cover (a small content bundle holding one texture) while its owner is on
// screen, releases it when the owner leaves the view, and retries name-resolution failures
// with the download manager's back-off. The owner advances it once per frame. When the
// download manager goes while the cover transfers, the handler stops in its error state
// (logged once).
//
//   class ItemRow : public engine::Component, public vireo::IUIVisibility {
//       std::unique_ptr<vireo::CoverDownloadHandler> cover;
//       void Start() override { cover = std::make_unique<CoverDownloadHandler>(*item, this); }
//       void Update() override {
//           cover->ProcessState();
//           image->SetTexture(cover->IsShowingCover() ? cover->CoverTexture : nullptr);
//       }
//       void OnDestroy() override { cover->Dispose(); }
//       bool IsVisible() const override { ... }
//       std::string VisibilityItemName() const override { return item->name; }
//   };
#include <memory>
#include <string>
#include <vector>

#include "src/download/DownloadHandle.h"

namespace engine {
class AssetLoadRequest;
class Bundle;
class Texture;
}  // namespace engine

namespace vireo {

class ArCategoryItem;
class AssetBundleDownload;
class ResourceDownloadInfo;

// Implemented by the owners of a cover: whether the cover's place is on screen.
class IUIVisibility {
public:
    virtual ~IUIVisibility() = default;
    virtual bool IsVisible() const = 0;
    // The name used in log lines.
    virtual std::string VisibilityItemName() const = 0;
};

class CoverDownloadHandler {
public:
    class BaseState {
    public:
        virtual ~BaseState() = default;
        virtual void Process(CoverDownloadHandler& handler) = 0;
    };
    class HiddenState final : public BaseState {
    public:
        void Process(CoverDownloadHandler& handler) override;
    };
    class DownloadingState final : public BaseState {
    public:
        // The pending load of every texture of the bundle.
        struct TextureLoad {
            std::shared_ptr<engine::Bundle> bundle;  // kept alive until the loads complete
            std::vector<std::shared_ptr<engine::AssetLoadRequest>> loads;
            bool IsDone() const;
            // The loaded textures, in the bundle's order.
            std::vector<std::shared_ptr<engine::Texture>> Assets() const;
        };
        std::unique_ptr<TextureLoad> request;
        void Process(CoverDownloadHandler& handler) override;
    };
    class VisibleIdleState final : public BaseState {
    public:
        float invisibleStartTime = 0.f;
        bool wasVisible = false;
        void Process(CoverDownloadHandler& handler) override;
    };
    class ErrorState final : public BaseState {
    public:
        void Process(CoverDownloadHandler&) override {}
    };

    // Looks up the item's cover resource (the registry logs when there is none) and starts
    // hidden. visibilityElement may be null: the cover is then always considered visible.
    // The element must outlive the handler.
    CoverDownloadHandler(ArCategoryItem& catItem, const IUIVisibility* visibilityElement);
    // Releases the cover download, as Dispose() does.
    ~CoverDownloadHandler();
    CoverDownloadHandler(const CoverDownloadHandler&) = delete;
    CoverDownloadHandler& operator=(const CoverDownloadHandler&) = delete;

    // Advances the machine by one step; call it every frame.
    void ProcessState();
    // Releases this handler's hold on the cover download (unloading the bundle when no one
    // else holds it) and drops the texture; the machine goes back to hidden, so a later
    // ProcessState() fetches the cover again. Nothing happens without a cover resource.
    void Dispose();

    // The loaded cover; null until loaded, after a failure and after a release.
    std::shared_ptr<engine::Texture> CoverTexture;
    // In VisibleIdleState with a texture: the cover may be shown.
    bool IsShowingCover() const { return currentState == &idleState && CoverTexture != nullptr; }

    const IUIVisibility* visibilityElement = nullptr;
    HiddenState hiddenState;
    DownloadingState downloadingState;
    VisibleIdleState idleState;
    ErrorState errorState;
    BaseState* currentState = &hiddenState;
    // The cover download while held; resolved at every step (the manager owns it).
    DownloadHandle<AssetBundleDownload> dlObj;
    std::shared_ptr<ResourceDownloadInfo> coverResource;

private:
    bool Visible() const { return !visibilityElement || visibilityElement->IsVisible(); }
    std::string ItemName() const;
    void Fail(const std::string& message);
};

}  // namespace vireo
