/*
 * Fetches the two files of a target database through the shared ObjectDownloader and records where
 * they were saved. DownloadResource tracks a handle for each request, CreateResource sorts the
 * finished files into description and database by name, and FreeResources gives up the holds.
 */
#include "src/download/TargetDatabaseResourse.h"

#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "src/cache/CustomCache.h"

namespace vireo {

void TargetDatabaseResourse::Describe(engine::TypeBuilder<TargetDatabaseResourse>& t) {
    using Self = TargetDatabaseResourse;
    // The list is inherited, so its member pointer has the base class's type; the cast turns it
    // into one of this class.
    t.Field("databaseName", &Self::databaseName)
        .Field("resourceInfos",
               static_cast<std::vector<ResourceInfo> Self::*>(&Self::resourceInfos));
}

void TargetDatabaseResourse::Request(const ResourceInfo& entry, const std::string& fileName,
                                     bool shifted) {
    ObjectDownloader* downloader = ObjectDownloader::Instance.Get();
    if (!entry.downloadInfo || !downloader) return;
    const ResourceDownloadInfo& info = *entry.downloadInfo;
    Track(downloader->DownloadFile(info.Url, info.Hash, CustomCache::kTargetDatabaseFolder,
                                   fileName, info.ContentLength, Owner(), shifted));
}

void TargetDatabaseResourse::DownloadResource() {
    if (resourceInfos.size() > 0) Request(resourceInfos[0], resourceInfos[0].resourceName, false);
    if (resourceInfos.size() > 1) {
        Request(resourceInfos[1], resourceInfos[1].resourceName + kDescriptionSuffix, true);
    }
}

void TargetDatabaseResourse::CreateResource() {
    if (ResourceDownloadObjects.empty() || !DownloadFinished()) return;
    std::string description;
    std::string database;
    for (const DownloadHandle<FileDownload>& h : ResourceDownloadObjects) {
        const FileDownload* d = h.Get();  // alive: every one has finished
        // The suffix may stand anywhere in the name: "lamp.xml" is the description and "lamp.dat"
        // the database, so the binary's resource name must not contain ".xml".
        if (d->FileName().find(kDescriptionSuffix) != std::string::npos) {
            description = d->DownloadedFilePath;
        } else {
            database = d->DownloadedFilePath;
        }
    }
    if (description.empty()) {
        engine::Log::Error(this, "no database path found");
        return;
    }
    // Both paths are assigned only after the check, so a failed call keeps those of an earlier
    // success.
    databaseFilePath_ = database;
    descriptionFilePath_ = description;
}

void TargetDatabaseResourse::FreeResources() {
    if (ObjectDownloader* downloader = ObjectDownloader::Instance.Get()) {
        // Goes by entries rather than handles, because this component also counts as an owner
        // where the request returned an empty handle.
        for (const ResourceInfo& entry : resourceInfos) {
            if (entry.downloadInfo) downloader->TryDispose(entry.downloadInfo->Url, Owner(), true);
        }
    }
    ResourceDownloadObjects.clear();
}

}  // namespace vireo
