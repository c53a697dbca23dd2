#pragma once
// The component base of extra resources: a configured list of resource names of the item's
// registry, looked up when the store page prepares the content, and the download objects
// (of kind T) a subclass starts for them, kept as handles of the download manager.
// Destroying the component frees its downloads.
//
//   class GlowTextures : public vireo::ArExtraDownloadResource<vireo::FileDownload> {
//   public:
//       void DownloadResource() override {
//           for (const auto& r : resourceInfos) if (r.downloadInfo) Track(
//               ObjectDownloader::Instance->DownloadFile(r.downloadInfo->Url, ..., Owner()));
//       }
//   };
//   // In content: "resourceInfos": ["LampGlow", "LampGlowMask"]   (resource names)
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Describe.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/catalogue/ResourceInfo.h"
#include "src/download/ArDownloadableResource.h"
#include "src/download/ObjectDownloader.h"

namespace engine {

// A configured resource reference is stored as its resource name; the record is looked up
// at run time.
template <>
struct FieldTraits<vireo::ResourceInfo> {
    static ElementType Type() { return {FieldKind::String}; }
    static Value Get(const vireo::ResourceInfo& r) { return Value(r.resourceName); }
    static Status Set(vireo::ResourceInfo& dst, const Value& v) {
        const std::string* s = v.As<std::string>();
        if (!s) return Status::Error("expected a resource name");
        dst = vireo::ResourceInfo{*s, nullptr};
        return {};
    }
};

}  // namespace engine

namespace vireo {

template <class T>
class ArExtraDownloadResource : public engine::Component, public ArDownloadableResource {
    static_assert(std::is_base_of_v<ObjectDownload, T>, "T is a kind of download object");

public:
    std::vector<ResourceInfo> resourceInfos;  // configured names; records filled at run time
    // Started by this component, in start order.
    std::vector<DownloadHandle<T>> ResourceDownloadObjects;

    // A download that is gone (the manager with it) is not finished.
    bool DownloadFinished() const override {
        return std::all_of(ResourceDownloadObjects.begin(), ResourceDownloadObjects.end(),
                           [](const DownloadHandle<T>& h) {
                               const T* d = h.Get();
                               return d && d->Downloaded();
                           });
    }
    void InitializeDownloadInfo(const ArCategoryItem& catItem) override {
        for (ResourceInfo& info : resourceInfos) {
            info.downloadInfo = catItem.resourceHandler.GetResource(info.resourceName);
        }
    }
    std::vector<ObjectDownload*> GetDownloadObjects() const override {
        std::vector<ObjectDownload*> out;
        for (const DownloadHandle<T>& h : ResourceDownloadObjects) {
            if (T* d = h.Get()) out.push_back(d);
        }
        return out;
    }
    void DownloadResource() override {}
    void CreateResource() override {}
    // Releases every download this component started (unloading what they hold when no one
    // else holds them) and forgets them.
    virtual void FreeResources() {
        if (ObjectDownloader* downloader = ObjectDownloader::Instance.Get()) {
            for (const DownloadHandle<T>& h : ResourceDownloadObjects)
                downloader->TryDispose(h.Url(), Owner(), true);
        }
        ResourceDownloadObjects.clear();
    }

    // The identity this component holds its downloads under.
    const void* Owner() const { return static_cast<const engine::Component*>(this); }

protected:
    // Adds a started download (once; a refused request, an empty handle, is left out).
    void Track(const DownloadHandle<T>& download) {
        if (download.IsEmpty()) return;
        if (std::find(ResourceDownloadObjects.begin(), ResourceDownloadObjects.end(), download) ==
            ResourceDownloadObjects.end()) {
            ResourceDownloadObjects.push_back(download);
        }
    }
    void OnDestroy() override { FreeResources(); }
};

}  // namespace vireo
