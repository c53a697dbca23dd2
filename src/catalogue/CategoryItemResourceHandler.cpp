/*
 * Keeps an item's resources as named download records in entries_, with sorted_ as an index of
 * entry positions ordered by name. The index exists only while there are more than kLinearLimit
 * entries; when it is empty IndexOf scans, so a change to entries_ must keep sorted_ in step.
 * Additions look the name up first, which keeps names unique, and Deserialize enforces the same
 * rule on what it reads. Reading fills a per-thread list first and creates the registry's records
 * only once the whole block has been read without error.
 */
#include "src/catalogue/CategoryItemResourceHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "src/catalogue/BinaryReader.h"
#include "src/catalogue/BinaryWriter.h"

namespace vireo {
namespace {

// A resource record takes at least its name (one byte) and its type (four).
constexpr std::uint64_t kMinResourceRecordBytes = 1 + 4;
// The most pending records kept between blocks.
constexpr std::size_t kKeptPending = 256;

void LogConflict(const std::string& name) {
    engine::Log::Error("Resource - {0} - is already present in category and stats are different",
                       name);
}

}  // namespace

// Not found is reported as entries_.size(), which callers must test before they use the result as
// a position.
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

// Positions are sorted rather than entries, so the entries keep the order in which they were
// added, which is also the order Serialize writes.
void CategoryItemResourceHandler::RebuildIndex() {
    sorted_.clear();
    if (entries_.size() <= kLinearLimit) return;
    sorted_.resize(entries_.size());
    for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<std::uint32_t>(i);
    std::sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return entries_[a].name < entries_[b].name;
    });
}

// The name must not be present yet; the callers check that with IndexOf.
void CategoryItemResourceHandler::Append(const std::string& name,
                                         std::shared_ptr<ResourceDownloadInfo> info) {
    entries_.push_back({name, std::move(info)});
    if (entries_.size() <= kLinearLimit) return;
    // The limit has just been crossed: the rebuild takes in the entry added above, so nothing is
    // left to insert.
    if (sorted_.empty()) {
        RebuildIndex();
        return;
    }
    const auto index = static_cast<std::uint32_t>(entries_.size() - 1);
    // sorted_ does not hold the new position yet, so it can be searched as it stands. If it is 0,
    // 1 for the names b and d, adding c as entry 2 makes it 0, 2, 1.
    auto it = std::lower_bound(
        sorted_.begin(), sorted_.end(), name,
        [this](std::uint32_t i, const std::string& n) { return entries_[i].name < n; });
    sorted_.insert(it, index);
}

// Erasing an entry shifts the later ones down by one, which makes their positions in sorted_
// stale, so the index is built anew, or dropped when the count is back at the limit.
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
        // A record with the same stats leaves the existing object in its place; a replacement goes
        // to the end of the order.
        if (entries_[at].info->HasSameStats(*info)) return;
        LogConflict(resourceName);  // the new one replaces it
        Remove(at);
    }
    Append(resourceName, std::move(info));
}

// The caller shares ownership, so the record survives a later Clear or replacement; a miss is
// logged as an error.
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

// Quiet counterpart of GetResource: a miss is just null. The pointer is not owned and can dangle
// once the entry is replaced or cleared.
const ResourceDownloadInfo* CategoryItemResourceHandler::Find(
    const std::string& resourceName) const {
    const std::size_t at = IndexOf(resourceName);
    return at == entries_.size() ? nullptr : entries_[at].info.get();
}

// Both go together, since positions left in sorted_ would point past the end of entries_.
void CategoryItemResourceHandler::Clear() {
    entries_.clear();
    sorted_.clear();
}

void CategoryItemResourceHandler::Serialize(BinaryWriter& writer) const {
    writer.WriteCount(entries_.size());
    for (const Entry& e : entries_) {
        // The name comes first because Deserialize reads it before the type that decides the rest
        // of the record.
        writer.WriteString(e.name);
        e.info->Serialize(writer);
    }
}

namespace {

// A resource record as read, before its record object exists.
struct PendingResource {
    std::string name;
    ResourceDownloadInfo::ResourceInfoType type;
    std::string url;
    std::string hash;
    std::int64_t contentLength;
    std::string assetBundleName;
};

// An item's records, one array per type, behind one reference count: the entries point
// into it, so reading makes three allocations per item instead of one per record.
struct RecordBlock {
    std::unique_ptr<ResourceDownloadInfo[]> plain;
    std::unique_ptr<AssetBundleResourceDownloadInfo[]> bundles;
};

// Counts before allocating because the arrays cannot grow: entries hold addresses into them. Five
// records with two bundles give three plain and two bundle slots; the array of a type with no
// records stays null.
std::shared_ptr<RecordBlock> MakeRecordBlock(const std::vector<PendingResource>& pending) {
    using Type = ResourceDownloadInfo::ResourceInfoType;
    const auto bundles = static_cast<std::size_t>(
        std::count_if(pending.begin(), pending.end(),
                      [](const PendingResource& p) { return p.type == Type::assetbundle; }));
    auto block = std::make_shared<RecordBlock>();
    if (pending.size() > bundles)
        block->plain = std::make_unique<ResourceDownloadInfo[]>(pending.size() - bundles);
    if (bundles) block->bundles = std::make_unique<AssetBundleResourceDownloadInfo[]>(bundles);
    return block;
}

}  // namespace

void CategoryItemResourceHandler::Deserialize(BinaryReader& reader) {
    using Type = ResourceDownloadInfo::ResourceInfoType;
    Clear();
    // A failed count comes back as 0, so the loop is skipped and the check after it returns.
    const std::int32_t count = reader.ReadCount("resourceCount", kMinResourceRecordBytes);
    // Reused from item to item (its strings are moved out), so reading allocates nothing
    // for it once it has grown to the largest block.
    thread_local std::vector<PendingResource> pending;
    pending.clear();
    for (std::int32_t i = 0; i < count && reader.Ok(); ++i) {
        BinaryReader::Scope scope(reader, "resource", i);
        // The reference is good for this pass only, since the next emplace_back may move the
        // elements.
        PendingResource& p = pending.emplace_back();
        reader.ReadString(p.name, "resourceName");
        const std::int32_t type = reader.ReadInt32("resourceType");
        if (!reader.Ok()) break;
        if (type != static_cast<std::int32_t>(Type::assetbundle) &&
            type != static_cast<std::int32_t>(Type::standard)) {
            pending.pop_back();  // an unknown type: nothing more of the record is read
            continue;
        }
        p.type = static_cast<Type>(type);
        reader.ReadString(p.url, "Url");
        reader.ReadString(p.hash, "Hash");
        p.contentLength = reader.ReadInt64("ContentLength");
        if (p.type == Type::assetbundle) reader.ReadString(p.assetBundleName, "AssetBundleName");
    }
    // entries_ has been empty since Clear(), so a failed read leaves no partial registry.
    if (!reader.Ok()) {
        pending.clear();
        return;
    }
    const std::shared_ptr<RecordBlock> block = MakeRecordBlock(pending);
    entries_.reserve(pending.size());
    std::size_t nextPlain = 0, nextBundle = 0;
    for (PendingResource& p : pending) {
        ResourceDownloadInfo* info;
        if (p.type == Type::assetbundle) {
            AssetBundleResourceDownloadInfo& b = block->bundles[nextBundle++];
            b.AssetBundleName = std::move(p.assetBundleName);
            info = &b;
        } else {
            info = &block->plain[nextPlain++];
        }
        info->Url = std::move(p.url);
        info->Hash = std::move(p.hash);
        info->ContentLength = p.contentLength;
        // This shared_ptr constructor shares the block's reference count while pointing at one
        // record, so a single record still in use keeps the item's whole block alive.
        entries_.push_back({std::move(p.name), std::shared_ptr<ResourceDownloadInfo>(block, info)});
    }
    if (pending.capacity() > kKeptPending) pending = {};  // an unusually large block
    pending.clear();
    // Names must be unique. A small registry compares every pair; a large one sorts an
    // index (then kept for look-ups) and compares neighbours, so it costs n log n.
    const auto duplicate = [&](const std::string& n) {
        // Fail must come first: n refers to a name inside entries_, which Clear destroys.
        reader.Fail(ReadError::Format, "resourceName", "resource name \"" + n + "\" appears twice");
        Clear();
    };
    if (entries_.size() <= kLinearLimit) {
        for (std::size_t i = 1; i < entries_.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (entries_[i].name == entries_[j].name) return duplicate(entries_[i].name);
        // sorted_ stays empty here, which tells IndexOf to scan.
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
