/*
 * Keeps a map from address to download, each entry holding the download object and its list of
 * owners. A request looks the address up first: a hit only adds the caller to the owners, while a
 * miss builds a download that Register numbers, stores and sends. Handles carry the address and
 * id, which ResolveDownload checks against the map, so erasing an entry is enough to make them
 * read as null.
 */
#include "src/download/ObjectDownloader.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "src/cache/CacheIncoming.h"
#include "src/catalogue/ResourceDownloadInfo.h"

namespace vireo {

engine::Ref<ObjectDownloader> ObjectDownloader::Instance;

// An address can be disposed and requested again, so the id must match too: a handle with id 3
// gives null once the address holds download 7.
ObjectDownload* ResolveDownload(const std::string& url, std::uint64_t id) {
    ObjectDownloader* downloader = ObjectDownloader::Instance.Get();
    if (!downloader) return nullptr;
    auto it = downloader->downloadObjects.find(url);
    if (it == downloader->downloadObjects.end()) return nullptr;
    ObjectDownload* download = it->second.DownloadObj.get();
    return download->Id == id ? download : nullptr;
}

void ObjectDownloader::Awake() {
    // A second manager leaves before it touches Instance or sweeps, so the first one and its
    // downloads stay in use.
    if (Instance && Instance.Get() != this) {
        GetWorld().Destroy(this);  // one downloader per run
        return;
    }
    Instance = this;
    // What killed runs left behind (this process's own transfers are never touched).
    CacheIncoming::SweepAbandoned();
}

void ObjectDownloader::OnDestroy() {
    for (auto& [url, ref] : downloadObjects) ref.DownloadObj->Dispose(true);
    downloadObjects.clear();
}

void ObjectDownloader::AddOwner(ObjectDownloadReference& ref, const void* owner) {
    // An owner is listed once however often it asks, so a single TryDispose releases it.
    if (std::find(ref.references.begin(), ref.references.end(), owner) == ref.references.end()) {
        ref.references.push_back(owner);
    }
}

ObjectDownloader::ObjectDownloadReference& ObjectDownloader::Register(
    const std::string& url, std::unique_ptr<ObjectDownload> download) {
    // Shared by successive managers, so a handle from an earlier one cannot match a later
    // download; the first id given is 1.
    static std::uint64_t lastId = 0;
    ObjectDownload& d = *download;
    d.Id = ++lastId;
    ObjectDownloadReference& ref = downloadObjects[url];
    ref.DownloadObj = std::move(download);
    d.SendRequest();  // the first request always goes out
    return ref;
}

DownloadHandle<FileDownload> ObjectDownloader::DownloadFile(const std::string& url,
                                                            const std::string& hash,
                                                            const std::string& cachePath,
                                                            std::int64_t contentLength,
                                                            const void* callerRef) {
    return DownloadFile(url, hash, cachePath, "", contentLength, callerRef, false);
}

DownloadHandle<FileDownload> ObjectDownloader::DownloadFile(
    const std::string& url, const std::string& hash, const std::string& cachePath,
    const std::string& fileName, std::int64_t contentLength, const void* callerRef,
    bool isShenaniganCoded) {
    auto it = downloadObjects.find(url);
    if (it != downloadObjects.end()) {
        // The download keeps the hash, folder, file name and size of the first request; those
        // passed here are ignored.
        AddOwner(it->second, callerRef);
        return HandleOf<FileDownload>(it->second);
    }
    ObjectDownloadReference& ref =
        Register(url, std::make_unique<FileDownload>(GetWorld(), url, hash, cachePath, fileName,
                                                     contentLength, isShenaniganCoded));
    AddOwner(ref, callerRef);
    return HandleOf<FileDownload>(ref);
}

DownloadHandle<AssetBundleDownload> ObjectDownloader::DownloadAssetBundle(
    const ResourceDownloadInfo& dlInfo, const void* callerRef,
    const std::string& customCacheFolderPath, bool allowLoadFromMemory) {
    std::string fileName = dlInfo.Url;
    // The cast below relies on the reported type matching the object's real class. An empty bundle
    // name leaves the address as the file name.
    if (dlInfo.ResourceType() == ResourceDownloadInfo::ResourceInfoType::assetbundle) {
        const auto& name =
            static_cast<const AssetBundleResourceDownloadInfo&>(dlInfo).AssetBundleName;
        if (!name.empty()) fileName = name;
    }
    auto it = downloadObjects.find(dlInfo.Url);
    if (it != downloadObjects.end()) {
        AddOwner(it->second, callerRef);
        return HandleOf<AssetBundleDownload>(it->second);
    }
    std::unique_ptr<AssetBundleDownload> download;
    // allowLoadFromMemory has an effect only together with a custom folder.
    if (customCacheFolderPath.empty()) {
        download = std::make_unique<AssetBundleDownload>(GetWorld(), dlInfo.Url, dlInfo.Hash,
                                                         fileName, dlInfo.ContentLength);
    } else {
        download = std::make_unique<AssetBundleCustomCacheDownload>(
            GetWorld(), dlInfo.Url, dlInfo.Hash, fileName, dlInfo.ContentLength,
            customCacheFolderPath, allowLoadFromMemory);
    }
    ObjectDownloadReference& ref = Register(dlInfo.Url, std::move(download));
    AddOwner(ref, callerRef);
    return HandleOf<AssetBundleDownload>(ref);
}

void ObjectDownloader::TryDispose(const std::string& url, const void* owner,
                                  bool unloadAssetBundleObjects) {
    auto it = downloadObjects.find(url);
    if (it == downloadObjects.end()) return;
    auto& owners = it->second.references;
    // With owners A and B, A's call leaves B and the download lives on; B's call then empties the
    // list and disposes it. Repeating A's call in between changes nothing.
    owners.erase(std::remove(owners.begin(), owners.end(), owner), owners.end());
    if (!owners.empty()) return;
    it->second.DownloadObj->Dispose(unloadAssetBundleObjects);
    downloadObjects.erase(it);
}

bool ObjectDownloader::GetDownloaded(const std::string& url, ObjectDownload*& downloadedObj) const {
    auto it = downloadObjects.find(url);
    // True means the address is registered, not that its transfer has finished. The raw pointer is
    // good only until the entry is erased.
    downloadedObj = it == downloadObjects.end() ? nullptr : it->second.DownloadObj.get();
    return downloadedObj != nullptr;
}

}  // namespace vireo
