#pragma once
// A holder's reference to a download of the download manager: the address plus the id the
// manager gave that download. It is resolved through ObjectDownloader::Instance at every
// use and reads as null once the download is released or the manager is gone, so a holder
// never keeps a pointer to a download across a wait or a frame.
//
//   DownloadHandle<FileDownload> dl = ObjectDownloader::Instance->DownloadFile(url, ...);
//   co_await engine::NextFrame();
//   FileDownload* now = dl.Get();            // again after every wait
//   if (!now) return Stop("the download manager is gone");
//   if (now->DownloadState() == ObjectDownload::DownloadStatus::Finished) ...
#include <cstdint>
#include <string>
#include <utility>

namespace vireo {

class ObjectDownload;

// The live download registered under `url` with `id`; null when there is none (no manager,
// a released download, another download under the address since).
ObjectDownload* ResolveDownload(const std::string& url, std::uint64_t id);

template <class T>
class DownloadHandle {
public:
    DownloadHandle() = default;
    DownloadHandle(std::string url, std::uint64_t id) : url_(std::move(url)), id_(id) {}

    // The download, or null when it is gone. Valid until the next wait, frame or release.
    T* Get() const { return id_ ? dynamic_cast<T*>(ResolveDownload(url_, id_)) : nullptr; }
    // True for a handle the manager never filled (a refused request).
    bool IsEmpty() const { return id_ == 0; }
    const std::string& Url() const { return url_; }
    std::uint64_t Id() const { return id_; }

    friend bool operator==(const DownloadHandle& a, const DownloadHandle& b) {
        return a.id_ == b.id_ && a.url_ == b.url_;
    }

private:
    std::string url_;
    std::uint64_t id_ = 0;
};

}  // namespace vireo
