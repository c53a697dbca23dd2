#include "src/catalogue/CategoryItemResourceHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "src/catalogue/BinaryReader.h"
#include "src/catalogue/BinaryWriter.h"

namespace vireo {
namespace {

// A resource record takes at least its name (one byte) and its type (four).
constexpr std::uint64_t kMinResourceRecordBytes = 1 + 4;
// Reserve no more than this up front: a count that fits in the file may still claim many
// records of a few bytes each.
constexpr std::size_t kMaxReserve = 1024;

void LogConflict(const std::string& name) {
    engine::Log::Error("Resource - {0} - is already present in category and stats are different",
                       name);
}

}  // namespace

std::size_t CategoryItemResourceHandler::IndexOf(const std::string& name) const {
    if (sorted_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].name == name) return i;
        return entries_.size();
    }
    auto it = std::lower_bound(
        sorted_.begin(), sorted_.end(), name,
        [this](std::uint32_t i, const std::string& n) { return entries_[i].name < n; });
    if (it != sorted_.end() && entries_[*it].name == name) return *it;
    return entries_.size();
}

void CategoryItemResourceHandler::RebuildIndex() {
    sorted_.clear();
    if (entries_.size() <= kLinearLimit) return;
    sorted_.resize(entries_.size());
    for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<std::uint32_t>(i);
    std::sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return entries_[a].name < entries_[b].name;
    });
}

void CategoryItemResourceHandler::Append(const std::string& name,
                                         std::shared_ptr<ResourceDownloadInfo> info) {
    entries_.push_back({name, std::move(info)});
    if (entries_.size() <= kLinearLimit) return;
    if (sorted_.empty()) {
        RebuildIndex();
        return;
    }
    const auto index = static_cast<std::uint32_t>(entries_.size() - 1);
    auto it = std::lower_bound(
        sorted_.begin(), sorted_.end(), name,
        [this](std::uint32_t i, const std::string& n) { return entries_[i].name < n; });
    sorted_.insert(it, index);
}

void CategoryItemResourceHandler::Remove(std::size_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    RebuildIndex();
}

void CategoryItemResourceHandler::AddResource(const std::string& resourceName,
                                              std::string resourceUrl, std::string resourceHash,
                                              std::int64_t resourceSizeInBytes) {
    auto info = std::make_shared<ResourceDownloadInfo>(
        std::move(resourceUrl), std::move(resourceHash), resourceSizeInBytes);
    const std::size_t at = IndexOf(resourceName);
    if (at == entries_.size()) {
        Append(resourceName, std::move(info));
        return;
    }
    if (!entries_[at].info->HasSameStats(*info)) LogConflict(resourceName);  // the first stays
}

void CategoryItemResourceHandler::AddAssetBundleResource(const std::string& resourceName,
                                                         std::string assetBundleName,
                                                         std::string resourceUrl,
                                                         std::string resourceHash,
                                                         std::int64_t resourceSizeInBytes) {
    auto info = std::make_shared<AssetBundleResourceDownloadInfo>(
        std::move(resourceUrl), std::move(resourceHash), resourceSizeInBytes,
        std::move(assetBundleName));
    const std::size_t at = IndexOf(resourceName);
    if (at != entries_.size()) {
        if (entries_[at].info->HasSameStats(*info)) return;
        LogConflict(resourceName);  // the new one replaces it
        Remove(at);
    }
    Append(resourceName, std::move(info));
}

std::shared_ptr<ResourceDownloadInfo> CategoryItemResourceHandler::GetResource(
    const std::string& resourceName) const {
    const std::size_t at = IndexOf(resourceName);
    if (at == entries_.size()) {
        engine::Log::Error("Resource - {0} - could not be found in CategoryItem resources database",
                           resourceName);
        return nullptr;
    }
    return entries_[at].info;
}

const ResourceDownloadInfo* CategoryItemResourceHandler::Find(
    const std::string& resourceName) const {
    const std::size_t at = IndexOf(resourceName);
    return at == entries_.size() ? nullptr : entries_[at].info.get();
}

void CategoryItemResourceHandler::Clear() {
    entries_.clear();
    sorted_.clear();
}

void CategoryItemResourceHandler::Serialize(BinaryWriter& writer) const {
    writer.WriteCount(entries_.size());
    for (const Entry& e : entries_) {
        writer.WriteString(e.name);
        e.info->Serialize(writer);
    }
}

void CategoryItemResourceHandler::Deserialize(BinaryReader& reader) {
    Clear();
    const std::int32_t count = reader.ReadCount("resourceCount", kMinResourceRecordBytes);
    entries_.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kMaxReserve));
    std::string name;
    for (std::int32_t i = 0; i < count && reader.Ok(); ++i) {
        BinaryReader::Scope scope(reader, "resource", i);
        reader.ReadString(name, "resourceName");
        const std::int32_t type = reader.ReadInt32("resourceType");
        if (!reader.Ok()) break;
        std::shared_ptr<ResourceDownloadInfo> info;
        if (type == static_cast<std::int32_t>(ResourceDownloadInfo::ResourceInfoType::assetbundle))
            info = std::make_shared<AssetBundleResourceDownloadInfo>(reader);
        else if (type ==
                 static_cast<std::int32_t>(ResourceDownloadInfo::ResourceInfoType::standard))
            info = std::make_shared<ResourceDownloadInfo>(reader);
        else
            continue;  // an unknown type: nothing more of the record is read
        entries_.push_back({std::move(name), std::move(info)});
    }
    if (!reader.Ok()) {
        Clear();
        return;
    }
    // Names must be unique. A small registry compares every pair; a large one sorts an
    // index (then kept for look-ups) and compares neighbours, so it costs n log n.
    const auto duplicate = [&](const std::string& n) {
        reader.Fail(ReadError::Format, "resourceName", "resource name \"" + n + "\" appears twice");
        Clear();
    };
    if (entries_.size() <= kLinearLimit) {
        for (std::size_t i = 1; i < entries_.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (entries_[i].name == entries_[j].name) return duplicate(entries_[i].name);
        return;
    }
    std::vector<std::uint32_t> order(entries_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return entries_[a].name < entries_[b].name;
    });
    for (std::size_t i = 1; i < order.size(); ++i)
        if (entries_[order[i - 1]].name == entries_[order[i]].name)
            return duplicate(entries_[order[i]].name);
    sorted_ = std::move(order);
}

}  // namespace vireo
