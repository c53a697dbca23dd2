/*
 * Moves one catalogue item to and from its manifest record, derives keys and names from its
 * fields, and finds or deletes its cached resources. Serialize and Deserialize visit the fields in
 * the same order, which is the file format, so a change to one needs the same change in the other.
 * The cache methods go through the resources of resourceHandler and use the cache identity of
 * each.
 */
#include "src/catalogue/ArCategoryItem.h"

#include <algorithm>

#include "engine/core/GameObject.h"  // Template.h needs the complete type
#include "engine/scene/Template.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/BinaryReader.h"
#include "src/catalogue/BinaryWriter.h"
#include "src/catalogue/TextLookup.h"

namespace vireo {
namespace {

constexpr const char* kFavouriteSuffix = "is_fav";
constexpr const char* kCoverSuffix = "_Copertina";
// Two doubles of 8 bytes each, x and y.
constexpr std::uint64_t kPositionBytes = 16;
constexpr std::uint64_t kMinStringBytes = 1;
// Lists of strings reserve no more than this up front (a string may take one byte).
constexpr std::size_t kMaxReserve = 256;

// Clears the list first, so an item that is read again keeps no old entries. Each string is added
// empty and filled in place, so a failed read can leave an unfinished last entry.
void ReadStrings(BinaryReader& reader, const char* countField, const char* field,
                 std::vector<std::string>& out) {
    const std::int32_t count = reader.ReadCount(countField, kMinStringBytes);
    out.clear();
    out.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kMaxReserve));
    for (std::int32_t i = 0; i < count && reader.Ok(); ++i)
        reader.ReadString(out.emplace_back(), field);
}

void WriteStrings(BinaryWriter& writer, const std::vector<std::string>& values) {
    writer.WriteCount(values.size());
    for (const std::string& v : values) writer.WriteString(v);
}

}  // namespace

ArCategoryItem::ArCategoryItem() = default;
ArCategoryItem::~ArCategoryItem() = default;

void ArCategoryItem::StorePageOpened() {}
void ArCategoryItem::StorePageClosed() {}

// Joined without a separator: "Duomo" gives "Duomois_fav". A changed name or suffix means a
// different key, under which earlier settings are not found.
std::string ArCategoryItem::FavouriteSettingsKey() const {
    return name + kFavouriteSuffix;
}

// A prefab that is set wins over the stored name. Serialize writes this result, while Deserialize
// fills only handlerPrefabName and leaves handlerPrefab as it was.
std::string ArCategoryItem::HandlerPrefabName() const {
    return handlerPrefab ? handlerPrefab->Name() : handlerPrefabName;
}

// Filled on the first call and then kept, so a later change of name does not alter it. An
// identifier set beforehand is kept too.
const std::string& ArCategoryItem::CategoryCoverId() {
    if (categoryCoverId.empty()) categoryCoverId = name + kCoverSuffix;
    return categoryCoverId;
}

// Falls back to the key itself when the lookup gives no text, so a missing translation shows the
// key instead of a blank.
std::string ArCategoryItem::LocalizedCategoryItemName() const {
    if (categoryItemName.empty()) return {};  // no key to look up
    std::string text = TextLookup::GetText(categoryItemName);
    return text.empty() ? categoryItemName : text;
}

void ArCategoryItem::Serialize(BinaryWriter& writer) const {
    writer.WriteString(name);
    writer.WriteString(categoryItemName);
    writer.WriteString(HandlerPrefabName());
    writer.WriteString(categoryItemAddress);
    writer.WriteString(categoryItemDescriptionKey);
    writer.WriteCount(gpsLocations.size());
    for (const HighPrecisionPosition& p : gpsLocations) {
        writer.WriteDouble(p.x);
        writer.WriteDouble(p.y);
    }
    WriteStrings(writer, openTimes);
    socialInfo.Serialize(writer);
    writer.WriteString(acessPassword);
    writer.WriteInt32(static_cast<std::int32_t>(arEnabledModes));
    writer.WriteBoolean(useExtendedTracking);
    WriteStrings(writer, tags);
    resourceHandler.Serialize(writer);
}

void ArCategoryItem::Deserialize(BinaryReader& reader) {
    reader.ReadString(name, "name");
    reader.ReadString(categoryItemName, "categoryItemName");
    reader.ReadString(handlerPrefabName, "handlerPrefabName");
    reader.ReadString(categoryItemAddress, "categoryItemAddress");
    reader.ReadString(categoryItemDescriptionKey, "categoryItemDescriptionKey");
    const std::int32_t gpsCount = reader.ReadCount("gpsCount", kPositionBytes);
    gpsLocations.clear();
    gpsLocations.reserve(static_cast<std::size_t>(gpsCount));  // 16 bytes each in the file too
    for (std::int32_t i = 0; i < gpsCount && reader.Ok(); ++i) {
        HighPrecisionPosition p;
        p.x = reader.ReadDouble("gpsLocations.x");
        p.y = reader.ReadDouble("gpsLocations.y");
        gpsLocations.push_back(p);
    }
    ReadStrings(reader, "openTimesCount", "openTimes", openTimes);
    socialInfo.Deserialize(reader);
    reader.ReadString(acessPassword, "acessPassword");
    arEnabledModes = static_cast<ArEnabledModes>(reader.ReadInt32("arEnabledModes"));
    useExtendedTracking = reader.ReadBoolean("useExtendedTracking");
    ReadStrings(reader, "tagCount", "tags", tags);
    resourceHandler.Deserialize(reader);
}

// One cached resource is enough for true; it does not mean that the item is complete on disk.
bool ArCategoryItem::HasCachedResources() const {
    bool cached = false;
    for (const auto& info : resourceHandler.ResourcesEnumerator())
        if (CustomCache::IsCached(info->CacheIdentity())) cached = true;
    return cached;
}

// Works by identity across sub-folders, so another item sharing a resource loses its cached file
// as well.
void ArCategoryItem::DeleteCachedElements() const {
    for (const auto& info : resourceHandler.ResourcesEnumerator()) {
        const std::string& identity = info->CacheIdentity();
        if (CustomCache::IsCached(identity)) CustomCache::DeleteResource(identity);
    }
}

}  // namespace vireo
