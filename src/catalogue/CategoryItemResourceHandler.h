#pragma once
// An item's registry of downloadable resources: resource name (exact match) to
// ResourceDownloadInfo, iterated in insertion order (the manifest order). A second
// registration under a taken name is a conflict unless its Url, Hash and ContentLength are
// the same: a plain resource keeps the first entry, a content bundle is replaced by the new
// one; both log "Resource - {0} - is already present in category and stats are different".
//
//   vireo::CategoryItemResourceHandler registry;
//   registry.AddAssetBundleResource("LampHandler", "lamp_handler", url, hash, size);
//   registry.AddResource("Lamp_Copertina", coverUrl, coverHash, coverSize);
//   if (auto info = registry.GetResource("LampHandler")) download(info->Url);
//   for (const auto& info : registry.ResourcesEnumerator()) total += info->ContentLength;
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/catalogue/ResourceDownloadInfo.h"

namespace vireo {

class BinaryReader;
class BinaryWriter;

class CategoryItemResourceHandler {
public:
    struct Entry {
        std::string name;
        std::shared_ptr<ResourceDownloadInfo> info;
    };

    // The resource records, in iteration order (a view over the registry).
    class ResourceRange {
    public:
        class Iterator {
        public:
            explicit Iterator(std::vector<Entry>::const_iterator at) : at_(at) {}
            const std::shared_ptr<ResourceDownloadInfo>& operator*() const { return at_->info; }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator==(const Iterator&) const = default;

        private:
            std::vector<Entry>::const_iterator at_;
        };
        explicit ResourceRange(const std::vector<Entry>& entries) : entries_(entries) {}
        Iterator begin() const { return Iterator(entries_.begin()); }
        Iterator end() const { return Iterator(entries_.end()); }

    private:
        const std::vector<Entry>& entries_;
    };
    ResourceRange ResourcesEnumerator() const { return ResourceRange(entries_); }
    // Names and records, in iteration order.
    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t Count() const { return entries_.size(); }

    void AddResource(const std::string& resourceName, std::string resourceUrl,
                     std::string resourceHash, std::int64_t resourceSizeInBytes);
    void AddAssetBundleResource(const std::string& resourceName, std::string assetBundleName,
                                std::string resourceUrl, std::string resourceHash,
                                std::int64_t resourceSizeInBytes);
    // The entry, or null after logging "Resource - {0} - could not be found in CategoryItem
    // resources database".
    std::shared_ptr<ResourceDownloadInfo> GetResource(const std::string& resourceName) const;
    // The entry, or null, without logging.
    const ResourceDownloadInfo* Find(const std::string& resourceName) const;

    void Clear();

    // The resource block of an item record: the count, then per entry its name and record.
    void Serialize(BinaryWriter& writer) const;
    // Empties the registry and reads a resource block. Records of an unknown type are
    // skipped after their type; a name that comes twice fails the reader.
    void Deserialize(BinaryReader& reader);

private:
    // Registries are small; past this many entries a sorted index speeds up look-ups.
    static constexpr std::size_t kLinearLimit = 16;

    std::size_t IndexOf(const std::string& name) const;  // entries_.size() when absent
    void Append(const std::string& name, std::shared_ptr<ResourceDownloadInfo> info);
    void Remove(std::size_t index);
    void RebuildIndex();

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> sorted_;  // entry indices by name; empty at or below the limit
};

}  // namespace vireo
