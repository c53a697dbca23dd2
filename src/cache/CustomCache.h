#pragma once
// The on-disk content cache: every downloaded file except videos, under the persistent data
// folder + "/CustomCache". A file sits in a sub-folder of the root ("{0}/{1}/{2}": root,
// sub-folder, file name) with a companion "{0}/{1}/{2}_hash" holding the version token it
// was stored with. The *Resource* operations name the file after a resource identifier (an
// address or a bundle name) through CacheNames::ResourceFileName; the others take the file
// name as given. Every name and sub-folder goes through one check that confines it under
// the root: "..", an absolute path, a NUL byte or a "/" in a file name are refused with an
// error and nothing is written.
//
//   auto path = vireo::CustomCache::CacheResource(url, hash, "CategoryItemCovers", bytes);
//   if (!path) engine::Log::Error("{0}", path.error());
//   if (vireo::CustomCache::GetResourceHash(url, "CategoryItemCovers") == hash) ...;  // current
//   if (auto bundle = vireo::CustomCache::GetCachedBundle(name, "CategoryItemARHandlers")) ...;
//   vireo::CustomCache::IsCached(url);   // any sub-folder; one directory listing per frame
//
// Storing writes a temporary file beside the target and renames it into place, content
// first and token second, after removing the old token: a crash never leaves a partial
// file or a file under a token it was not stored with. IsCached and DeleteResource share
// one recursive listing per frame of the current world (every call when there is no world),
// so a file stored or deleted in a frame is seen by them from the next frame on. A static
// class; main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/Bundle.h"
#include "engine/core/Status.h"

namespace vireo {

class CustomCache {
public:
    // The sub-folders used by the application.
    static constexpr const char* kItemHandlersFolder = "CategoryItemARHandlers";
    static constexpr const char* kCoversFolder = "CategoryItemCovers";
    static constexpr const char* kArObjectsFolder = "ARObjects";
    static constexpr const char* kVideoFolder = "VideoCache";
    static constexpr const char* kTargetDatabaseFolder = "TargetDatabase";

    // Sets the root from the data folder and creates it if missing; false (logged) when it
    // cannot be created.
    static bool CreateCacheFolder();
    // The root: the persistent data folder + "/CustomCache".
    static const std::string& FullPath();

    // The token stored with the file, or nothing when there is no "_hash" file.
    static std::optional<std::string> GetHash(const std::string& fileName,
                                              const std::string& cachePath);
    // The content file's path when it exists, else nothing.
    static std::optional<std::string> GetPath(const std::string& fileName,
                                              const std::string& cachePath);
    static std::optional<std::string> GetResourceHash(const std::string& resourceId,
                                                      const std::string& cachePath);
    static std::optional<std::string> GetResourcePath(const std::string& resourceId,
                                                      const std::string& cachePath);

    // Stores `data` with its token; returns the content file's path, or the reason (a
    // refused name, or a file-system error).
    static engine::Result<std::string> CacheFile(const std::string& fileName, std::string_view hash,
                                                 const std::string& cachePath,
                                                 std::span<const std::uint8_t> data);
    static engine::Result<std::string> CacheResource(const std::string& resourceId,
                                                     std::string_view hash,
                                                     const std::string& cachePath,
                                                     std::span<const std::uint8_t> data);
    // The same for content already in a finished file (a download streamed to disk): the
    // file is moved into place (copied first when it is on another file system).
    static engine::Result<std::string> CacheFileFrom(const std::string& fileName,
                                                     std::string_view hash,
                                                     const std::string& cachePath,
                                                     const std::filesystem::path& source);
    static engine::Result<std::string> CacheResourceFrom(const std::string& resourceId,
                                                         std::string_view hash,
                                                         const std::string& cachePath,
                                                         const std::filesystem::path& source);

    // Loads the resource's cached file in `cachePath` as a content bundle; null when there
    // is none or it cannot be loaded (then logged as a warning).
    static std::shared_ptr<engine::Bundle> GetCachedBundle(const std::string& resourceId,
                                                           const std::string& cachePath,
                                                           engine::BundleOptions options = {});

    // Whether a file anywhere under the root is named `resourceId` itself or after it (its
    // resource file name). Companion and temporary files do not count.
    static bool IsCached(const std::string& resourceId);
    // Deletes every content file, in any sub-folder, named after `resourceId`; the
    // companion "_hash" files stay.
    static void DeleteResource(const std::string& resourceId);
    // Deletes the whole cache and leaves an empty root; the reason on failure.
    static engine::Status ClearCache();

    // Directory listings taken so far (for checks of the one-listing-per-frame rule).
    static std::uint64_t ListingCount();
};

}  // namespace vireo
