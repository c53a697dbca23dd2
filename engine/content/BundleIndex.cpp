/*
 * Turns the JSON index of a bundle into a BundleIndex and back. Parsing stops at the first fault
 * and returns no partial index; Fail puts the index file's name in front of each message, and
 * Describe adds which asset it concerns. Both directions share kTypeNames, so a type written by
 * its name reads back as the same type.
 */
#include "engine/content/BundleIndex.h"

#include <nlohmann/json.hpp>

#include <set>

#include "engine/content/SafePath.h"

namespace engine {
namespace {

using nlohmann::json;

// Both lookups scan this table and take the first match, so types and names must each be unique. A
// type without a row is written as "unknown", which parsing then refuses.
constexpr struct {
    AssetType type;
    std::string_view name;
} kTypeNames[] = {
    {AssetType::Texture, "texture"},
    {AssetType::Text, "text"},
    {AssetType::Bytes, "bytes"},
    {AssetType::Video, "video"},
    {AssetType::Template, "template"},
    {AssetType::Audio, "audio"},
    {AssetType::Shader, "shader"},
    {AssetType::Material, "material"},
    {AssetType::Model, "model"},
    {AssetType::AnimationClip, "animationClip"},
    {AssetType::AnimatorController, "animatorController"},
};

Status Fail(const std::string& text) {
    return Status::Error(std::string(kBundleIndexFile) + ": " + text);
}

// Positions count from zero: i = 2 with the name "cover" gives: asset 2 ("cover"). An empty name,
// used before the name is known, leaves out the brackets.
std::string Describe(std::size_t i, const std::string& name) {
    std::string where = "asset " + std::to_string(i);
    if (!name.empty()) where += " (\"" + name + "\")";
    return where;
}

}  // namespace

std::string_view AssetTypeName(AssetType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    return "unknown";
}

std::optional<AssetType> ParseAssetTypeName(std::string_view name) {
    for (const auto& t : kTypeNames)
        if (t.name == name) return t.type;
    return std::nullopt;
}

Result<BundleIndex> ParseBundleIndex(std::string_view text) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        return Fail(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) return Fail("the top level is not an object");

    const auto format = doc.find("format");
    // A number written with a fraction, such as 1.0, is a float to the JSON library and is
    // refused.
    if (format == doc.end() || !format->is_number_integer())
        return Fail("\"format\" is missing or not an integer");
    if (format->get<std::int64_t>() != kBundleFormat)
        return Fail("unsupported format " + format->dump() + " (this build reads format " +
                    std::to_string(kBundleFormat) + ")");

    BundleIndex index;
    const auto name = doc.find("name");
    // The string test must come before get_ref, which throws on any other type, and no handler
    // surrounds this code.
    if (name == doc.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return Fail("\"name\" is missing or not a non-empty string");
    index.name = name->get<std::string>();

    const auto assets = doc.find("assets");
    if (assets == doc.end() || !assets->is_array())
        return Fail("\"assets\" is missing or not an array");

    std::set<std::string> seen;
    index.assets.reserve(assets->size());
    for (std::size_t i = 0; i < assets->size(); ++i) {
        const json& a = (*assets)[i];
        if (!a.is_object()) return Fail(Describe(i, "") + " is not an object");
        BundleEntry entry;
        const auto n = a.find("name");
        if (n == a.end() || !n->is_string() || n->get_ref<const std::string&>().empty())
            return Fail(Describe(i, "") + ": \"name\" is missing or not a non-empty string");
        entry.name = n->get<std::string>();
        const std::string where = Describe(i, entry.name);

        const auto t = a.find("type");
        if (t == a.end() || !t->is_string())
            return Fail(where + ": \"type\" is missing or not a string");
        const auto type = ParseAssetTypeName(t->get_ref<const std::string&>());
        if (!type) return Fail(where + ": unknown type " + t->dump());
        entry.type = *type;

        const auto p = a.find("path");
        if (p == a.end() || !p->is_string())
            return Fail(where + ": \"path\" is missing or not a string");
        entry.path = p->get<std::string>();
        // Checked for each asset whatever its type, so an index that parses holds only paths that
        // passed.
        if (Status safe = IsSafeRelativePath(entry.path); !safe)
            return Fail(where + ": unsafe path: " + safe.error());

        // The comparison is exact, so "Cover" and "cover" are two names. The set keeps its own
        // copy, which leaves the entry free to be moved on the next line.
        if (!seen.insert(entry.name).second) return Fail(where + ": duplicate name");
        index.assets.push_back(std::move(entry));
    }
    return index;
}

// Does not validate: a duplicate name or an unsafe path is written as it stands and refused only
// when read back.
std::string WriteBundleIndex(const BundleIndex& index) {
    json assets = json::array();
    for (const BundleEntry& e : index.assets)
        assets.push_back(
            {{"name", e.name}, {"type", std::string(AssetTypeName(e.type))}, {"path", e.path}});
    // A brace list whose elements are all pairs starting with a string becomes a JSON object. Its
    // keys come out sorted, so "assets" precedes "format", while the assets array keeps the
    // index's order.
    json doc = {{"format", kBundleFormat}, {"name", index.name}, {"assets", std::move(assets)}};
    // Names that are not valid UTF-8 (file names from a foreign file system) are written with
    // replacement characters rather than refused.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace engine
