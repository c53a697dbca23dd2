#pragma once
// One downloadable resource of a catalogue item: its address, version token and size, and
// for a content bundle also the bundle's name. Entries are shared (by shared pointer)
// between an item's registry and the download objects that use them.
//
//   vireo::ResourceDownloadInfo cover("https://cdn.example/lamp.png", "9e107d9d...", 52311);
//   vireo::AssetBundleResourceDownloadInfo content(url, hash, size, "lamp_handler");
//   content.ResourceType();   // ResourceInfoType::assetbundle
//   content.CacheIdentity();  // "lamp_handler": the name the content cache knows it by
#include <cstdint>
#include <string>

namespace vireo {

class BinaryReader;
class BinaryWriter;

class ResourceDownloadInfo {
public:
    // Stored in the manifest as an int32; the numbers never change.
    enum class ResourceInfoType : std::int32_t { standard = 0, assetbundle = 1 };

    std::string Url;                 // the download address
    std::string Hash;                // the version token
    std::int64_t ContentLength = 0;  // size in bytes

    ResourceDownloadInfo() = default;
    ResourceDownloadInfo(std::string url, std::string hash, std::int64_t sizeInBytes);
    // Reads Url, Hash and ContentLength from a manifest resource record.
    explicit ResourceDownloadInfo(BinaryReader& reader);
    virtual ~ResourceDownloadInfo() = default;

    virtual ResourceInfoType ResourceType() const { return ResourceInfoType::standard; }
    // Writes the record after its name: resourceType, Url, Hash, ContentLength (and the
    // subclass's own fields).
    virtual void Serialize(BinaryWriter& writer) const;
    // The name under which the content cache stores it: the address for a plain file.
    virtual const std::string& CacheIdentity() const { return Url; }

    // Same Url, Hash and ContentLength (a bundle's name is not compared).
    bool HasSameStats(const ResourceDownloadInfo& other) const;

protected:
    ResourceDownloadInfo(const ResourceDownloadInfo&) = default;
    ResourceDownloadInfo& operator=(const ResourceDownloadInfo&) = default;
};

class AssetBundleResourceDownloadInfo final : public ResourceDownloadInfo {
public:
    std::string AssetBundleName;  // the bundle's name; its cache file identity

    AssetBundleResourceDownloadInfo() = default;
    AssetBundleResourceDownloadInfo(std::string url, std::string hash, std::int64_t sizeInBytes,
                                    std::string assetBundleName);
    // Reads Url, Hash, ContentLength and AssetBundleName.
    explicit AssetBundleResourceDownloadInfo(BinaryReader& reader);

    ResourceInfoType ResourceType() const override { return ResourceInfoType::assetbundle; }
    void Serialize(BinaryWriter& writer) const override;
    const std::string& CacheIdentity() const override { return AssetBundleName; }
};

}  // namespace vireo
