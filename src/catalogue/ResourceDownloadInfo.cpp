/*
 * Holds the manifest form of a resource record and the comparison of two records. Writing puts the
 * type number first, while the reading constructors start at Url, so the caller must already have
 * read the type in order to pick the class to construct.
 */
#include "src/catalogue/ResourceDownloadInfo.h"

#include "src/catalogue/BinaryReader.h"
#include "src/catalogue/BinaryWriter.h"

namespace vireo {

ResourceDownloadInfo::ResourceDownloadInfo(std::string url, std::string hash,
                                           std::int64_t sizeInBytes)
    : Url(std::move(url)), Hash(std::move(hash)), ContentLength(sizeInBytes) {}

ResourceDownloadInfo::ResourceDownloadInfo(BinaryReader& reader) {
    // The order must match Serialize after its type number: Url, Hash, ContentLength.
    reader.ReadString(Url, "Url");
    reader.ReadString(Hash, "Hash");
    ContentLength = reader.ReadInt64("ContentLength");
}

void ResourceDownloadInfo::Serialize(BinaryWriter& writer) const {
    // ResourceType() is virtual, so a bundle record that comes through here writes 1 and a plain
    // one writes 0.
    writer.WriteInt32(static_cast<std::int32_t>(ResourceType()));
    writer.WriteString(Url);
    writer.WriteString(Hash);
    writer.WriteInt64(ContentLength);
}

bool ResourceDownloadInfo::HasSameStats(const ResourceDownloadInfo& other) const {
    return Url == other.Url && Hash == other.Hash && ContentLength == other.ContentLength;
}

AssetBundleResourceDownloadInfo::AssetBundleResourceDownloadInfo(std::string url, std::string hash,
                                                                 std::int64_t sizeInBytes,
                                                                 std::string assetBundleName)
    : ResourceDownloadInfo(std::move(url), std::move(hash), sizeInBytes),
      AssetBundleName(std::move(assetBundleName)) {}

AssetBundleResourceDownloadInfo::AssetBundleResourceDownloadInfo(BinaryReader& reader)
    : ResourceDownloadInfo(reader) {
    reader.ReadString(AssetBundleName, "AssetBundleName");
}

void AssetBundleResourceDownloadInfo::Serialize(BinaryWriter& writer) const {
    // The base part goes first because the reading constructor also lets its base read before it
    // takes AssetBundleName.
    ResourceDownloadInfo::Serialize(writer);
    writer.WriteString(AssetBundleName);
}

}  // namespace vireo
