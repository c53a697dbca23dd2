#pragma once
// One shared download: a file for the content cache or a content bundle. Callers poll
// DownloadState() every frame, call SendRequest() on RecoverableError (it re-sends only when
// the back-off allows: 2, 4, 8, then every 10 seconds after the previous request), and
// release it with ObjectDownloader::TryDispose. Holders keep a DownloadHandle, never a
// pointer: the manager owns the download and may free it at any frame.
//
//   auto handle = ObjectDownloader::Instance->DownloadFile(url, hash, "CategoryItemCovers",
//                                                          size, this);
//   if (FileDownload* dl = handle.Get()) switch (dl->DownloadState()) {
//       case ObjectDownload::DownloadStatus::Finished: Use(dl->DownloadedFilePath); ...
//   }
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class World;
class WebRequests;
class WebRequest;
class BundleRequest;
class Bundle;
}  // namespace engine

namespace vireo {

class ObjectDownload {
public:
    enum class DownloadStatus : std::int32_t {
        Downloading = 0,
        Finished = 1,
        RecoverableError = 2,
        UnrecoverableError = 3
    };

    ObjectDownload(engine::World& world, std::string url, std::int64_t downloadSize);
    virtual ~ObjectDownload();
    ObjectDownload(const ObjectDownload&) = delete;
    ObjectDownload& operator=(const ObjectDownload&) = delete;

    std::string Url;
    std::uint64_t Id = 0;         // given by the download manager, unique in the run
    std::int64_t DownloadSize;    // as the caller gave it (-1 or 0: unknown)
    float lastRequestTime = 0.f;  // real seconds since start of the last request
    float timeOut = 1.f;          // the current back-off

    // The transfer's error text; empty while none.
    virtual std::string Error() const = 0;
    virtual bool Downloaded() const = 0;
    virtual std::int64_t DownloadedBytes() const = 0;
    virtual void Dispose(bool unloadObject) = 0;

    DownloadStatus DownloadState() const;
    // Sends (or re-sends) the request unless the back-off forbids it; true when it sent.
    bool SendRequest();

    // The texts of name-resolution failures: the only errors worth retrying.
    static bool IsRecoverable(const std::string& error);

protected:
    virtual void SendRequestInternal() = 0;
    engine::WebRequests& Net() const;
    engine::World& world_;

private:
    bool firstRequestSent_ = false;
};

// A file fetched whole and stored in the content cache.
class FileDownload final : public ObjectDownload {
public:
    FileDownload(engine::World& world, std::string url, std::string hash, std::string cachePath,
                 std::string fileName, std::int64_t contentLength, bool shenaniganDecode);
    ~FileDownload() override;

    std::string DownloadedFilePath;  // empty until finished
    std::int64_t downloadLength = 0;
    std::string fileHash;
    std::string fileCachePath;
    std::string fileName;  // empty: named after Url
    bool shenaniganDecode = false;

    const std::string& FileName() const { return fileName; }
    std::string Error() const override;
    bool Downloaded() const override { return !DownloadedFilePath.empty(); }
    std::int64_t DownloadedBytes() const override;
    void Dispose(bool unloadObject) override;

    // The byte offset that byte-shifted files are encoded with by the content server (a
    // deployment setting shared with it; each received byte is decreased by it, mod 256).
    static void SetShenaniganOffset(std::uint8_t offset);
    static std::uint8_t ShenaniganOffset();

private:
    void SendRequestInternal() override;
    void Completed();
    std::unique_ptr<engine::WebRequest> downloadRequest;
    std::string storeError_;  // storing the finished file failed
};

// A content bundle held by the engine's own bundle cache (address + version).
class AssetBundleDownload : public ObjectDownload {
public:
    AssetBundleDownload(engine::World& world, std::string url, std::string version,
                        std::string fileName, std::int64_t downloadSize);
    ~AssetBundleDownload() override;

    std::string Version;   // 32 hex digits: a 128-bit hash
    std::string FileName;  // the bundle's name
    std::shared_ptr<engine::Bundle> cachedBundle;

    std::string Error() const override;
    bool Downloaded() const override;
    std::int64_t DownloadedBytes() const override;
    void Dispose(bool unloadObject) override;
    // The loaded bundle once the download has finished; null before.
    virtual std::shared_ptr<engine::Bundle> Bundle();
    const engine::BundleRequest* BundleRequest() const { return bundleRequest_.get(); }

protected:
    void SendRequestInternal() override;
    void ReleaseBundle(bool unloadObject);

private:
    std::unique_ptr<engine::BundleRequest> bundleRequest_;
};

// A content bundle kept in the content cache instead of the engine's cache.
class AssetBundleCustomCacheDownload final : public AssetBundleDownload {
public:
    AssetBundleCustomCacheDownload(engine::World& world, std::string url, std::string version,
                                   std::string fileName, std::int64_t downloadSize,
                                   std::string cachePath, bool canLoadFromMemory);
    ~AssetBundleCustomCacheDownload() override;

    bool isCached = false;
    std::string cachePath;
    bool canLoadFromMemory = false;
    bool test = false;

    std::string Error() const override;
    bool Downloaded() const override { return isCached; }
    std::int64_t DownloadedBytes() const override;
    void Dispose(bool unloadObject) override;
    std::shared_ptr<engine::Bundle> Bundle() override;

private:
    void SendRequestInternal() override;
    void Completed();
    std::unique_ptr<engine::WebRequest> request_;
    std::string storeError_;
};

}  // namespace vireo
