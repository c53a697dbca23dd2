#pragma once
// The application's single download manager: requests for one address share one download
// object, counted by their owners (compared by identity); the last owner's TryDispose
// disposes it. The manager itself never retries: callers poll and call SendRequest().
// Requests hand out a DownloadHandle (address + id), never the download itself: holders
// resolve it at every use, and it reads as null once the download or the manager is gone.
// Each manager, as it comes up, removes the transfer files that killed runs left behind
// (CacheIncoming::SweepAbandoned).
//
//   DownloadHandle<FileDownload> dl = ObjectDownloader::Instance->DownloadFile(url, hash,
//       "CategoryItemCovers", size, this);
//   ... every frame: if (FileDownload* d = dl.Get()) d->DownloadState(), d->DownloadedBytes()
//   ObjectDownloader::Instance->TryDispose(url, this, false);
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "src/download/DownloadHandle.h"
#include "src/download/ObjectDownload.h"

namespace vireo {

class ResourceDownloadInfo;

class ObjectDownloader : public engine::Component {
public:
    static engine::Ref<ObjectDownloader> Instance;

    struct ObjectDownloadReference {
        std::unique_ptr<ObjectDownload> DownloadObj;
        std::vector<const void*> references;
        std::size_t RefCount() const { return references.size(); }
    };
    std::map<std::string, ObjectDownloadReference> downloadObjects;

    // An empty handle when the address is taken by the other kind of download (the caller
    // still counts as its owner).
    DownloadHandle<FileDownload> DownloadFile(const std::string& url, const std::string& hash,
                                              const std::string& cachePath,
                                              std::int64_t contentLength, const void* callerRef);
    DownloadHandle<FileDownload> DownloadFile(const std::string& url, const std::string& hash,
                                              const std::string& cachePath,
                                              const std::string& fileName,
                                              std::int64_t contentLength, const void* callerRef,
                                              bool isShenaniganCoded);
    DownloadHandle<AssetBundleDownload> DownloadAssetBundle(
        const ResourceDownloadInfo& dlInfo, const void* callerRef,
        const std::string& customCacheFolderPath, bool allowLoadFromMemory);
    void TryDispose(const std::string& url, const void* owner, bool unloadAssetBundleObjects);
    bool GetDownloaded(const std::string& url, ObjectDownload*& downloadedObj) const;

    static void Describe(engine::TypeBuilder<ObjectDownloader>&) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ObjectDownloadReference& Register(const std::string& url,
                                      std::unique_ptr<ObjectDownload> download);
    static void AddOwner(ObjectDownloadReference& ref, const void* owner);
    // The handle of the download registered under `url` when it is of kind T, else empty.
    template <class T>
    DownloadHandle<T> HandleOf(const ObjectDownloadReference& ref) const {
        if (!dynamic_cast<T*>(ref.DownloadObj.get())) return {};
        return {ref.DownloadObj->Url, ref.DownloadObj->Id};
    }
};

}  // namespace vireo
