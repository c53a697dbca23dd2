/*
 * Maps an address and version to a file path and manages the files stored there. Each address has
 * its own digest-named folder, which lets RemoveOtherVersions and Remove work on one address
 * without touching the rest. Nothing here writes bundle content; the caller stores it at PathFor.
 */
#include "engine/net/BundleCache.h"

#include <openssl/evp.h>

#include <system_error>
#include <vector>

#include "engine/storage/DataFolder.h"

namespace engine {

namespace {

constexpr std::string_view kExtension = ".bundle";

}  // namespace

BundleCache BundleCache::Default() {
    return BundleCache(DataFolder::Get() / "BundleCache");
}

std::string BundleCache::AddressDigest(std::string_view url) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(url.data(), url.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Sixteen bytes give 32 digits, high half first: byte 0xA7 becomes "a7".
    for (unsigned int i = 0; i < 16 && i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

std::filesystem::path BundleCache::PathFor(std::string_view url, const Hash128& version) const {
    return folder_ / AddressDigest(url) / (version.ToString() + std::string(kExtension));
}

bool BundleCache::Contains(std::string_view url, const Hash128& version) const {
    std::error_code ec;
    // The error code overload keeps a failed lookup from throwing; it then counts as not stored.
    return std::filesystem::is_regular_file(PathFor(url, version), ec);
}

void BundleCache::RemoveOtherVersions(std::string_view url, const Hash128& version) const {
    const std::filesystem::path keep = PathFor(url, version);
    std::error_code ec;
    std::filesystem::directory_iterator it(keep.parent_path(), ec);
    // A folder that cannot be opened, for example because it does not exist yet, leaves nothing to
    // delete.
    if (ec) return;
    // Paths are gathered first so that the folder is not changed while it is being iterated.
    std::vector<std::filesystem::path> others;
    for (const auto& entry : it) {
        const std::filesystem::path& p = entry.path();
        if (p != keep && p.extension() == kExtension) others.push_back(p);
    }
    // Failures are ignored here: a leftover old version does not affect the one being kept.
    for (const auto& p : others) std::filesystem::remove(p, ec);
}

Status BundleCache::Remove(std::string_view url) const {
    std::error_code ec;
    std::filesystem::remove_all(folder_ / AddressDigest(url), ec);
    if (ec)
        return Status::Error("Cannot remove cached bundle of " + std::string(url) + ": " +
                             ec.message());
    return {};
}

Status BundleCache::Clear() const {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    // Skipped after a failed removal, so that ec still holds the first error.
    if (!ec) std::filesystem::create_directories(folder_, ec);
    if (ec)
        return Status::Error("Cannot clear the bundle cache " + folder_.string() + ": " +
                             ec.message());
    return {};
}

}  // namespace engine
