/*
 * Loads an item's cover texture while the item is visible and lets it go when it is hidden.
 * ProcessState advances a small state machine by one step per call: hidden requests the bundle,
 * downloading follows the transfer and then the texture loads, and idle waits for the item to
 * leave view. Failures that Fail handles end in the error state, which Dispose does not leave. The
 * handler's own address identifies its hold at the download manager, so requests and releases must
 * both pass it.
 */
#include "src/download/CoverDownloadHandler.h"

#include <exception>

#include "engine/content/Bundle.h"
#include "engine/content/Texture.h"
#include "engine/core/Log.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/download/ObjectDownloader.h"

namespace vireo {

using engine::Log;
using Status = ObjectDownload::DownloadStatus;

// Looked up once; when the registry has no cover record, coverResource stays null and the hidden
// state never requests anything.
CoverDownloadHandler::CoverDownloadHandler(ArCategoryItem& catItem, const IUIVisibility* visibility)
    : visibilityElement(visibility),
      coverResource(catItem.resourceHandler.GetResource(catItem.CategoryCoverId())) {}

CoverDownloadHandler::~CoverDownloadHandler() {
    Dispose();
}

void CoverDownloadHandler::ProcessState() {
    try {
        // An std::exception thrown by a state ends in the error state instead of reaching the
        // caller.
        currentState->Process(*this);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void CoverDownloadHandler::Dispose() {
    if (!coverResource) return;
    if (ObjectDownloader* downloader = ObjectDownloader::Instance.Get()) {
        // Must be the same address and owner that the hidden state used in its request.
        downloader->TryDispose(coverResource->Url, this, true);
    }
    dlObj = {};
    downloadingState.request.reset();
    CoverTexture = nullptr;
    // Hidden allows a new request when the item is next visible; an error is kept, so disposing
    // does not restart a failed cover.
    if (currentState != &errorState) currentState = &hiddenState;
}

std::string CoverDownloadHandler::ItemName() const {
    return visibilityElement ? visibilityElement->VisibilityItemName() : std::string();
}

void CoverDownloadHandler::Fail(const std::string& message) {
    Log::Info("{0}", message);
    // Drops pending texture loads and the bundle reference held with them; the download itself
    // stays held until Dispose.
    downloadingState.request.reset();
    CoverTexture = nullptr;
    currentState = &errorState;
}

void CoverDownloadHandler::HiddenState::Process(CoverDownloadHandler& handler) {
    if (!handler.Visible()) return;
    if (!handler.coverResource) return;
    ObjectDownloader* downloader = ObjectDownloader::Instance.Get();
    if (!downloader) {
        handler.Fail("cover download failed: no download manager, for ar cover: " +
                     handler.ItemName());
        return;
    }
    handler.dlObj = downloader->DownloadAssetBundle(*handler.coverResource, &handler,
                                                    CustomCache::kCoversFolder, true);
    // An empty handle means that the manager refused the request, so there is nothing to follow.
    if (handler.dlObj.IsEmpty()) {
        handler.Fail("cover download failed: " + handler.coverResource->Url +
                     " is taken by another kind of download, for ar cover: " + handler.ItemName());
        return;
    }
    handler.currentState = &handler.downloadingState;
    // Processed in the same call, so a bundle that is already there starts loading its textures
    // without waiting for the next step.
    handler.downloadingState.Process(handler);
}

// True only when each load has ended, whether or not it gave a texture; an empty list also counts
// as done.
bool CoverDownloadHandler::DownloadingState::TextureLoad::IsDone() const {
    for (const auto& load : loads) {
        if (!load->IsDone()) return false;
    }
    return true;
}

std::vector<std::shared_ptr<engine::Texture>>
CoverDownloadHandler::DownloadingState::TextureLoad::Assets() const {
    std::vector<std::shared_ptr<engine::Texture>> out;
    for (const auto& load : loads) {
        // Loads that gave no texture are left out, so the result can be shorter than loads but
        // keeps its order.
        if (auto texture = load->Get<engine::Texture>()) out.push_back(std::move(texture));
    }
    return out;
}

void CoverDownloadHandler::DownloadingState::Process(CoverDownloadHandler& handler) {
    // Resolved again on each call, as the download belongs to the manager and may have gone since
    // the last step.
    AssetBundleDownload* held = handler.dlObj.Get();
    if (!held) {
        handler.Fail("cover download failed: the download manager is gone, for ar cover: " +
                     handler.ItemName());
        return;
    }
    AssetBundleDownload& dl = *held;
    switch (dl.DownloadState()) {
        case Status::Finished: {
            // A finished download takes at least two steps: the first starts the loads and leaves
            // request set, and a later one collects them once they are done.
            if (!request) {
                std::shared_ptr<engine::Bundle> bundle = dl.Bundle();
                if (!bundle) {
                    handler.Fail("cover bundle could not be loaded: " + dl.Url +
                                 ", for ar cover: " + handler.ItemName());
                    return;
                }
                request = std::make_unique<TextureLoad>();
                // The request shares ownership of the bundle, which keeps it alive while its
                // textures load.
                request->bundle = bundle;
                for (const engine::Bundle::AssetInfo& info : bundle->Assets()) {
                    if (info.type == engine::Texture::kType) {
                        request->loads.push_back(bundle->LoadAssetAsync(info.name));
                    }
                }
            } else if (request->IsDone()) {
                std::vector<std::shared_ptr<engine::Texture>> assets = request->Assets();
                if (assets.empty()) return;  // nothing usable yet: stays here
                request.reset();
                handler.currentState = &handler.idleState;
                // Takes the first texture that loaded, in the bundle's asset order: with three
                // textures of which the first fails, the second becomes the cover.
                handler.CoverTexture = assets.front();
            }
            return;
        }
        case Status::UnrecoverableError:
            if (handler.visibilityElement) {
                Log::Error("unrecoverable error found: {0} - - for ar cover: {1}", dl.Error(),
                           handler.ItemName());
            }
            if (ObjectDownloader* downloader = ObjectDownloader::Instance.Get()) {
                downloader->TryDispose(handler.coverResource->Url, &handler, false);
            }
            // Going idle rather than retrying means that a new request comes only after the item
            // has been hidden and shown again.
            handler.dlObj = {};
            request.reset();
            handler.currentState = &handler.idleState;
            return;
        case Status::RecoverableError:
            // Retries are made only while the item is visible; otherwise the hidden state asks the
            // manager again when it returns to view.
            if (!handler.Visible()) {
                request.reset();
                handler.currentState = &handler.hiddenState;
                return;
            }
            {
                // The text of the failure being retried (a re-sent request has none yet).
                const std::string error = dl.Error();
                // The warning appears only when the request was really sent again and there is an
                // element to name.
                if (dl.SendRequest() && handler.visibilityElement) {
                    Log::Warning("recoverable error found: {0} - - retry download for cover : {1}",
                                 error, handler.ItemName());
                }
            }
            return;
        case Status::Downloading:
            return;
    }
}

// Acts only on the change to hidden: Dispose releases the download and the texture, and the next
// visible step starts over from the request.
void CoverDownloadHandler::VisibleIdleState::Process(CoverDownloadHandler& handler) {
    if (handler.Visible()) return;
    handler.Dispose();
    handler.currentState = &handler.hiddenState;
    wasVisible = true;
}

}  // namespace vireo
