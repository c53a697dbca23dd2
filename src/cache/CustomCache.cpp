/*
 * Keeps files on disk below one root folder, each next to a small companion file with its version
 * token. A single process-wide state holds the root path and a directory listing, and the paths
 * used here start from Root(), which rebuilds that state when the data folder changes. Both ways
 * of storing end in StoreWith, which differs only in the callback that puts the content in place.
 * Lookups by sub-folder and name go straight to the disk, while IsCached and DeleteResource search
 * the listing. A bundle is loaded from the path that such a direct lookup returns.
 */
#include "src/cache/CustomCache.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CacheFiles.h"
#include "src/cache/CacheListing.h"
#include "src/cache/CacheNames.h"

namespace vireo {
namespace {

// The leading slash matters because the name is appended as plain text: "/data/app" becomes
// "/data/app/CustomCache".
constexpr const char* kCacheFolderName = "/CustomCache";

struct CacheState {
    std::string dataFolder;  // the data folder the root was made from
    std::string fullPath;
    // Tells a root that was never made from one made for an empty data folder name. It is set even
    // when creating the folder fails, so Root() does not try again on each call.
    bool made = false;
    CacheListing listing;
    std::string scratch;  // reused for names looked up in the listing
};

// Built on first use, so it does not depend on the order in which statics of other files are
// initialised.
CacheState& State() {
    static CacheState state;
    return state;
}

// Records the new path before touching the disk, so fullPath is set even when this returns false.
// The listing is dropped because it may describe the previous root.
bool MakeRoot(CacheState& s) {
    s.dataFolder = engine::DataFolder::Get().native();
    s.fullPath = engine::DataFolder::PersistentDataPath() + kCacheFolderName;
    s.made = true;
    s.listing.Invalidate();
    std::error_code ec;
    std::filesystem::create_directories(s.fullPath, ec);
    // create_directories also returns false when the folder already exists, so only the error code
    // tells a failure.
    if (ec) {
        engine::Log::Error("Cannot create the cache folder {0}: {1}", s.fullPath, ec.message());
        return false;
    }
    return true;
}

// The root, made again when the data folder has changed since it was made.
const std::string& Root() {
    CacheState& s = State();
    // The result of MakeRoot is not used: the path is returned even if the folder could not be
    // created, and later file operations then report their own errors.
    if (!s.made || engine::DataFolder::Get().native() != s.dataFolder) MakeRoot(s);
    return s.fullPath;
}

// An empty string means the name was refused and the reason logged, so callers test for empty
// before using the path. Confine takes the sub-folder before the file name, the reverse of the
// order here.
std::string PathOrLog(const std::string& fileName, const std::string& cachePath) {
    engine::Result<std::string> path = CacheFiles::Confine(Root(), cachePath, fileName);
    if (path) return std::move(path).value();
    engine::Log::Error("{0}", path.error());
    return {};
}

// The error_code overload does not throw; a path that cannot be examined counts as not being a
// file.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Binary mode keeps the bytes as stored. An empty file gives an empty string, which differs from
// the nullopt of a missing or unopenable one.
std::optional<std::string> ReadText(const std::string& path) {
    if (!IsRegularFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// Puts the content at the path given.
using Store = std::function<engine::Status(const std::string& path)>;

// Removes the old token, makes the folders, puts the content into place with `store`,
// then writes the token: the steps every way of storing shares.
engine::Result<std::string> StoreWith(const std::string& fileName, std::string_view hash,
                                      const std::string& cachePath, const Store& store) {
    // A refused name returns here, before anything on disk has changed.
    engine::Result<std::string> confined = CacheFiles::Confine(Root(), cachePath, fileName);
    if (!confined) return confined;
    const std::string& path = *confined;
    const std::string hashPath = path + std::string(CacheFiles::kHashSuffix);
    // From here until the new token is written the file has no token. If a later step fails,
    // GetHash finds nothing, even where GetPath still finds content, so the caller sees it as not
    // current.
    if (engine::Status removed = CacheFiles::RemoveIfPresent(hashPath); !removed) return removed;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec)
        return engine::Status::Error("cannot create the folder of \"" + path +
                                     "\": " + ec.message());
    if (engine::Status stored = store(path); !stored) return stored;
    // The token is written as raw bytes without a terminator, so GetHash gives back the same
    // characters for comparison.
    const auto* token = reinterpret_cast<const std::uint8_t*>(hash.data());
    if (engine::Status written = CacheFiles::WriteReplacing(hashPath, {token, hash.size()});
        !written)
        return written;
    return confined;
}

}  // namespace

bool CustomCache::CreateCacheFolder() {
    return MakeRoot(State());
}

const std::string& CustomCache::FullPath() {
    return Root();
}

// Reads only the companion file and does not look for the content. A matching token therefore does
// not prove that the file is there; GetPath tells that.
std::optional<std::string> CustomCache::GetHash(const std::string& fileName,
                                                const std::string& cachePath) {
    const std::string path = PathOrLog(fileName, cachePath);
    if (path.empty()) return std::nullopt;
    return ReadText(path + std::string(CacheFiles::kHashSuffix));
}

std::optional<std::string> CustomCache::GetPath(const std::string& fileName,
                                                const std::string& cachePath) {
    std::string path = PathOrLog(fileName, cachePath);
    if (path.empty() || !IsRegularFile(path)) return std::nullopt;
    return path;
}

std::optional<std::string> CustomCache::GetResourceHash(const std::string& resourceId,
                                                        const std::string& cachePath) {
    return GetHash(CacheNames::ResourceFileName(resourceId), cachePath);
}

std::optional<std::string> CustomCache::GetResourcePath(const std::string& resourceId,
                                                        const std::string& cachePath) {
    return GetPath(CacheNames::ResourceFileName(resourceId), cachePath);
}

engine::Result<std::string> CustomCache::CacheFile(const std::string& fileName,
                                                   std::string_view hash,
                                                   const std::string& cachePath,
                                                   std::span<const std::uint8_t> data) {
    // The span is captured without copying its bytes. StoreWith runs the callback before
    // returning, so the caller's buffer has to live only for this call.
    return StoreWith(fileName, hash, cachePath, [data](const std::string& path) {
        return CacheFiles::WriteReplacing(path, data);
    });
}

engine::Result<std::string> CustomCache::CacheResource(const std::string& resourceId,
                                                       std::string_view hash,
                                                       const std::string& cachePath,
                                                       std::span<const std::uint8_t> data) {
    return CacheFile(CacheNames::ResourceFileName(resourceId), hash, cachePath, data);
}

engine::Result<std::string> CustomCache::CacheFileFrom(const std::string& fileName,
                                                       std::string_view hash,
                                                       const std::string& cachePath,
                                                       const std::filesystem::path& source) {
    // Checked before StoreWith, which removes the old token first: a missing source must not cost
    // an existing entry its token.
    if (!IsRegularFile(source.string()))
        return engine::Status::Error("no file \"" + source.string() + "\" to store");
    return StoreWith(fileName, hash, cachePath, [&source](const std::string& path) {
        return CacheFiles::MoveReplacing(source, path);
    });
}

engine::Result<std::string> CustomCache::CacheResourceFrom(const std::string& resourceId,
                                                           std::string_view hash,
                                                           const std::string& cachePath,
                                                           const std::filesystem::path& source) {
    return CacheFileFrom(CacheNames::ResourceFileName(resourceId), hash, cachePath, source);
}

std::shared_ptr<engine::Bundle> CustomCache::GetCachedBundle(const std::string& resourceId,
                                                             const std::string& cachePath,
                                                             engine::BundleOptions options) {
    const auto path = GetResourcePath(resourceId, cachePath);
    if (!path) return nullptr;
    auto bundle = engine::Bundle::LoadFromFile(*path, std::move(options));
    if (bundle) return std::move(bundle).value();
    engine::Log::Warning("Cached bundle {0} cannot be loaded: {1}", *path, bundle.error());
    return nullptr;
}

bool CustomCache::IsCached(const std::string& resourceId) {
    CacheState& s = State();
    // Root() is evaluated before Refresh runs, so a changed data folder has already invalidated
    // the old listing.
    s.listing.Refresh(Root());
    // First tries the identifier as a file name, shortened with Fit only when it exceeds the
    // limit, then its Base64 form, shortened in the same way.
    if (resourceId.size() <= CacheNames::kMaxNameBytes) {
        if (s.listing.Find(resourceId)) return true;
    } else if (s.listing.Find(CacheNames::Fit(resourceId))) {
        return true;
    }
    CacheNames::Base64Into(resourceId, s.scratch);
    if (s.scratch.size() > CacheNames::kMaxNameBytes) s.scratch = CacheNames::Fit(s.scratch);
    return s.listing.Find(s.scratch) != nullptr;
}

void CustomCache::DeleteResource(const std::string& resourceId) {
    CacheState& s = State();
    s.listing.Refresh(Root());
    // The pointer leads into the listing, so nothing in the loop below may refresh or invalidate
    // it. One name can have several paths, one for each sub-folder holding it, and a failed
    // removal does not stop the others.
    const auto* paths = s.listing.Find(CacheNames::ResourceFileName(resourceId));
    if (!paths) return;
    for (const std::filesystem::path& p : *paths) {
        if (engine::Status removed = CacheFiles::RemoveIfPresent(p.string()); !removed)
            engine::Log::Warning("{0}", removed.error());
    }
}

engine::Status CustomCache::ClearCache() {
    CacheState& s = State();
    MakeRoot(s);  // the root is taken afresh from the data folder
    std::error_code ec;
    std::filesystem::remove_all(s.fullPath, ec);
    if (ec) {
        // The reason is built first and the retry gets its own error code, so the caller learns
        // why clearing failed, not how recreating the folder went.
        const std::string reason = "cannot clear the cache \"" + s.fullPath + "\": " + ec.message();
        std::error_code again;
        std::filesystem::create_directories(s.fullPath, again);
        return engine::Status::Error(reason);
    }
    // Its files are gone: the listing of this frame no longer holds.
    s.listing.Invalidate();
    // remove_all deletes the root itself too, so it has to be created again.
    std::filesystem::create_directories(s.fullPath, ec);
    if (ec)
        return engine::Status::Error("cannot create the cache folder \"" + s.fullPath +
                                     "\": " + ec.message());
    return {};
}

std::uint64_t CustomCache::ListingCount() {
    return State().listing.Scans();
}

}  // namespace vireo
