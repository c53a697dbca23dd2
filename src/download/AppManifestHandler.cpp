/*
 * Runs the manifest download as a coroutine that polls its transfer once a frame. Each round
 * either publishes ManifestData and sets IsDone, or releases its hold and starts a new round after
 * a wait. The loss of a running download together with its manager ends the chain without a retry.
 */
#include "src/download/AppManifestHandler.h"

#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "src/download/DownloadStats.h"
#include "src/download/ObjectDownloader.h"

namespace vireo {

namespace {

std::string& UrlOverride() {
    static std::string url;
    return url;
}

}  // namespace

void AppManifestHandler::SetManifestUrlOverride(std::string url) {
    UrlOverride() = std::move(url);
}

std::string AppManifestHandler::ManifestUrl() const {
    return UrlOverride().empty() ? appManifest.manifestUrl : UrlOverride();
}

void AppManifestHandler::Awake() {
    // An empty scene value leaves an address already set on appManifest untouched.
    if (!manifestUrl.empty()) appManifest.manifestUrl = manifestUrl;
}

void AppManifestHandler::Describe(engine::TypeBuilder<AppManifestHandler>& t) {
    t.Field("downloadStats", &AppManifestHandler::downloadStats)
        .Field("manifestUrl", &AppManifestHandler::manifestUrl)
        .Method("DownloadManifest", &AppManifestHandler::DownloadManifest);
}

void AppManifestHandler::DownloadManifest() {
    // Cleared before the routine starts, so a caller polling IsDone does not take an earlier
    // manifest for the new one.
    IsDone = false;
    (void)StartRoutine(ManifestRoutine(-1.f));
}

engine::Routine AppManifestHandler::ManifestRoutine(float waitTime) {
    if (waitTime > 0) co_await engine::WaitSeconds(waitTime);
    if (downloadStats) downloadStats->Reset(1.f);
    // Fixed for the whole round: release must name the same address that was requested, even if
    // the override changes while the transfer runs.
    const std::string url = ManifestUrl();
    auto release = [&] {
        if (ObjectDownloader* downloader = ObjectDownloader::Instance.Get()) {
            downloader->TryDispose(url, this, false);
        }
    };
    DownloadHandle<FileDownload> handle;
    if (ObjectDownloader* downloader = ObjectDownloader::Instance.Get()) {
        handle = downloader->DownloadFile(url, "", "", kManifestFileName, -1, this, false);
    }
    // Tells a refused request from a lost one: a handle empty from the outset leads to a retry,
    // while a started download that later resolves to null stops the routine.
    const bool started = !handle.IsEmpty();
    for (;;) {
        // Resolved again after every wait: the manager frees its downloads when it goes.
        FileDownload* download = handle.Get();
        if (started && !download) {
            engine::Log::Error("Could not download manifest file - {0}", kManagerGone);
            co_return;
        }
        const std::string error = !ObjectDownloader::Instance ? "no download manager"
                                  : !download ? "the address is taken by a bundle download"
                                              : download->Error();
        if (download && downloadStats) downloadStats->UpdateStats(download->DownloadedBytes(), -1);
        // No download at this point means that the request was refused, so it is treated as an
        // error and takes the retry path below.
        const auto state = download ? download->DownloadState()
                                    : ObjectDownload::DownloadStatus::UnrecoverableError;
        if (state == ObjectDownload::DownloadStatus::Finished) {
            // ManifestData is set before IsDone, so whoever sees IsDone true also finds the data.
            ManifestData = std::make_shared<AppManifestInfo::ApplicationManifest>(
                download->DownloadedFilePath);
            release();
            IsDone = true;
            co_return;
        }
        if (state != ObjectDownload::DownloadStatus::Downloading) {
            engine::Log::Error("Could not download manifest file - {0} retrying in 2 seconds",
                               error);
            // The hold is given up first; then a fresh routine waits kRetrySeconds and this one
            // ends, so rounds follow each other instead of nesting.
            release();
            (void)StartRoutine(ManifestRoutine(kRetrySeconds));
            co_return;
        }
        co_await engine::NextFrame();
    }
}

}  // namespace vireo
