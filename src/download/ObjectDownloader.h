#pragma once
// The application's single download manager: requests for one address share one download
// object, counted by their owners (compared by identity); the last owner's TryDispose
// disposes it. The manager itself never retries: callers poll and call SendRequest().
//
//   FileDownload* dl = ObjectDownloader::Instance->DownloadFile(url, hash, "CategoryItemCovers",
//   size, this);
//   ... every frame: dl->DownloadState(), dl->DownloadedBytes() ...
//   ObjectDownloader::Instance->TryDispose(url, this, false);
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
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

    FileDownload* DownloadFile(const std::string& url, const std::string& hash,
                               const std::string& cachePath, std::int64_t contentLength,
                               const void* callerRef);
    FileDownload* DownloadFile(const std::string& url, const std::string& hash,
                               const std::string& cachePath, const std::string& fileName,
                               std::int64_t contentLength, const void* callerRef,
                               bool isShenaniganCoded);
    AssetBundleDownload* DownloadAssetBundle(const ResourceDownloadInfo& dlInfo,
                                             const void* callerRef,
                                             const std::string& customCacheFolderPath,
                                             bool allowLoadFromMemory);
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
};

}  // namespace vireo
