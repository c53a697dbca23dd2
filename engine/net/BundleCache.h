#pragma once
// The engine's content-bundle cache: one file per address and 128-bit version under one
// folder. Bundle requests (BundleRequest.h) read and fill it; Clear() empties it as a whole.
//
//   engine::BundleCache cache = engine::BundleCache::Default();   // <data folder>/BundleCache
//   if (cache.Contains(url, *engine::Hash128::Parse(hash))) ...   // served without a transfer
//   if (engine::Status s = cache.Clear(); !s) Log::Error("{0}", s.error());
//
// Layout: <folder>/<digest of the address>/<version>.bundle, where the digest is the first 32
// hexadecimal digits of the address's SHA-256. Addresses never become file names, so no
// address can reach outside the folder. Only the latest version of an address is kept.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Status.h"
#include "engine/net/Hash128.h"

namespace engine {

class BundleCache {
public:
    explicit BundleCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // DataFolder::Get() / "BundleCache", as the data folder is at the time of the call.
    static BundleCache Default();

    const std::filesystem::path& Folder() const { return folder_; }
    // Where that version of the address is (or would be) stored.
    std::filesystem::path PathFor(std::string_view url, const Hash128& version) const;
    // True when that version of the address is stored.
    bool Contains(std::string_view url, const Hash128& version) const;
    // Deletes the stored versions of the address other than `version`.
    void RemoveOtherVersions(std::string_view url, const Hash128& version) const;
    // Deletes every stored version of the address.
    Status Remove(std::string_view url) const;
    // Deletes everything under the folder and leaves it there, empty.
    Status Clear() const;

    // The folder name of an address: 32 lowercase hexadecimal digits.
    static std::string AddressDigest(std::string_view url);

private:
    std::filesystem::path folder_;
};

}  // namespace engine
