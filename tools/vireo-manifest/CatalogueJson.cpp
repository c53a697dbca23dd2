/*
 * Converts a catalogue between JSON text and the CategoryList structures. Reading parses the text
 * into a json tree, then JsonReader descends from categories to items to resources, checking field
 * names, types and ranges as it fills the objects. Writing goes the opposite way: JsonWriter
 * builds an ordered_json tree, which is then dumped as text. In both classes a method returns
 * false at the first problem and leaves a message with the field's path in error_, which the
 * public functions turn into an error Status.
 */
#include "tools/vireo-manifest/CatalogueJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "tools/vireo-manifest/FileDigest.h"

namespace vireo::tools {
namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// The keys an item may have; another key is an error, so a misspelt field does not vanish
// unnoticed. Keep the list in step with JsonReader::Item, which has to read a field added here,
// and with JsonWriter::Item, whose output must be accepted again.
const char* const kItemFields[] = {"name",
                                   "categoryItemName",
                                   "handlerPrefabName",
                                   "categoryItemAddress",
                                   "categoryItemDescriptionKey",
                                   "gpsLocations",
                                   "openTimes",
                                   "socialInfo",
                                   "acessPassword",
                                   "arEnabledModes",
                                   "useExtendedTracking",
                                   "tags",
                                   "resources",
                                   "allowInStoreBuild"};
// "file" is an input-only key: the reader turns it into a hash and a size, and the writer puts out
// those instead.
const char* const kResourceFields[] = {
    "name", "type", "Url", "Hash", "ContentLength", "AssetBundleName", "file"};

// Reads one document. The output objects may be partly filled when a method returns false, so a
// caller must drop them on failure, as CatalogueFromJson does.
class JsonReader {
public:
    explicit JsonReader(const JsonBuildOptions& options) : options_(options) {}
    const std::string& Error() const { return error_; }

    bool Catalogue(const json& root, CategoryList& out) {
        if (!root.is_object()) return Fail("", "expected an object");
        if (!Known(root, "", {"categories"})) return false;
        // A document without categories is valid and gives an empty list. The test also guards the
        // const [] below, which needs an existing key.
        if (!root.contains("categories")) return true;
        const json& cats = root["categories"];
        if (!cats.is_array()) return Fail("categories", "expected an array");
        for (std::size_t c = 0; c < cats.size(); ++c) {
            const std::string path = "categories[" + std::to_string(c) + "]";
            auto category = std::make_shared<ArCategory>();
            if (!Category(cats[c], path, *category)) return false;
            out.push_back(std::move(category));
        }
        return true;
    }

private:
    // Returns false so that a caller can record the message and leave in one statement. An empty
    // path stands for the root and is shown as "top level".
    bool Fail(const std::string& path, const std::string& reason) {
        error_ = (path.empty() ? std::string("top level") : path) + ": " + reason;
        return false;
    }

    // A template so that it takes the fixed arrays, the vector built for socialInfo and the
    // initializer list from Known alike.
    template <class Names>
    bool KnownIn(const json& object, const std::string& path, const Names& names) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool known = std::any_of(std::begin(names), std::end(names),
                                           [&](const char* n) { return it.key() == n; });
            // The path includes the offending key, as in "categories[0].items[2].colour: unknown
            // field".
            if (!known) return Fail(Join(path, it.key()), "unknown field");
        }
        return true;
    }
    // Needed because a braced list passed straight to KnownIn would give the compiler no type to
    // deduce for Names.
    bool Known(const json& object, const std::string& path,
               std::initializer_list<const char*> names) {
        return KnownIn(object, path, names);
    }

    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

    // A missing key is not an error and gives an empty string. A key holding null is an error,
    // since null is not a string.
    bool String(const json& object, const char* key, const std::string& path, std::string& out) {
        out.clear();
        auto it = object.find(key);
        if (it == object.end()) return true;
        if (!it->is_string()) return Fail(Join(path, key), "expected a string");
        out = it->get<std::string>();
        return true;
    }

    // Appends to out without clearing it, so it expects an empty vector, and a missing key adds
    // nothing.
    bool Strings(const json& object, const char* key, const std::string& path,
                 std::vector<std::string>& out) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        if (!it->is_array()) return Fail(Join(path, key), "expected an array of strings");
        for (std::size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_string())
                return Fail(Join(path, key) + "[" + std::to_string(i) + "]", "expected a string");
            out.push_back((*it)[i].get<std::string>());
        }
        return true;
    }

    // Leaves out as it was when the key is missing, so the default of the object being filled
    // stands.
    bool Bool(const json& object, const char* key, const std::string& path, bool& out) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        if (!it->is_boolean()) return Fail(Join(path, key), "expected true or false");
        out = it->get<bool>();
        return true;
    }

    // Bounds are inclusive. max must not be negative, because it is cast to unsigned for the first
    // comparison. A number written as 1.0 is refused, since the parser stores it as floating
    // point.
    bool Int64(const json& value, const std::string& path, std::int64_t min, std::int64_t max,
               std::int64_t& out) {
        const auto range = [&] {
            return Fail(path, "must be from " + std::to_string(min) + " to " + std::to_string(max));
        };
        if (!value.is_number_integer()) return Fail(path, "expected an integer");
        // Has to come before the conversion to int64: 18446744073709551615 would turn into -1
        // there and be judged as that.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
            return range();
        const auto v = value.get<std::int64_t>();
        if (v < min || v > max) return range();
        out = v;
        return true;
    }

    // Unlike the other field readers, this one treats a missing key as an error, so a position has
    // both x and y.
    bool Coordinate(const json& object, const char* key, const std::string& path, double& out) {
        auto it = object.find(key);
        if (it == object.end()) return Fail(Join(path, key), "missing");
        if (it->is_number()) {
            out = it->get<double>();
            return true;
        }
        if (it->is_string()) {
            const std::string s = it->get<std::string>();
            // JSON has no literal for these values, so they travel as strings, spelled as
            // JsonWriter::Coordinate writes them. Other strings are refused, even "1.5".
            if (s == "NaN")
                out = std::numeric_limits<double>::quiet_NaN();
            else if (s == "Infinity")
                out = std::numeric_limits<double>::infinity();
            else if (s == "-Infinity")
                out = -std::numeric_limits<double>::infinity();
            else
                return Fail(Join(path, key), "expected a number");
            return true;
        }
        return Fail(Join(path, key), "expected a number");
    }

    bool Category(const json& value, const std::string& path, ArCategory& out) {
        if (!value.is_object()) return Fail(path, "expected an object");
        if (!Known(value, path, {"name", "items"})) return false;
        if (!String(value, "name", path, out.name)) return false;
        auto it = value.find("items");
        if (it == value.end()) return true;
        if (!it->is_array()) return Fail(path + ".items", "expected an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            // The item joins the category only after it has been read in full.
            auto item = std::make_shared<ArCategoryItem>();
            if (!Item((*it)[i], path + ".items[" + std::to_string(i) + "]", *item)) return false;
            out.items.push_back(std::move(item));
        }
        return true;
    }

    bool Item(const json& value, const std::string& path, ArCategoryItem& out) {
        if (!value.is_object()) return Fail(path, "expected an object");
        if (!KnownIn(value, path, kItemFields)) return false;
        // The chain stops at the first false, so error_ keeps the message of the first bad field
        // in this order, not in the order of the document.
        if (!String(value, "name", path, out.name) ||
            !String(value, "categoryItemName", path, out.categoryItemName) ||
            !String(value, "handlerPrefabName", path, out.handlerPrefabName) ||
            !String(value, "categoryItemAddress", path, out.categoryItemAddress) ||
            !String(value, "categoryItemDescriptionKey", path, out.categoryItemDescriptionKey) ||
            !String(value, "acessPassword", path, out.acessPassword) ||
            !Strings(value, "openTimes", path, out.openTimes) ||
            !Strings(value, "tags", path, out.tags) ||
            !Bool(value, "useExtendedTracking", path, out.useExtendedTracking) ||
            !Bool(value, "allowInStoreBuild", path, out.allowInStoreBuild))
            return false;
        // The range check comes before the cast, so the enum receives a value from 0 to 3. Without
        // the key the item keeps its default mode.
        if (auto it = value.find("arEnabledModes"); it != value.end()) {
            std::int64_t mode = 0;
            if (!Int64(*it, path + ".arEnabledModes", 0, 3, mode)) return false;
            out.arEnabledModes = static_cast<ArEnabledModes>(mode);
        }
        if (auto it = value.find("gpsLocations"); it != value.end()) {
            if (!it->is_array()) return Fail(path + ".gpsLocations", "expected an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                const std::string at = path + ".gpsLocations[" + std::to_string(i) + "]";
                const json& p = (*it)[i];
                if (!p.is_object()) return Fail(at, "expected an object with x and y");
                if (!Known(p, at, {"x", "y"})) return false;
                // A fresh position per entry, added once both coordinates have been read.
                HighPrecisionPosition pos;
                if (!Coordinate(p, "x", at, pos.x) || !Coordinate(p, "y", at, pos.y)) return false;
                out.gpsLocations.push_back(pos);
            }
        }
        if (auto it = value.find("socialInfo"); it != value.end()) {
            const std::string at = path + ".socialInfo";
            if (!it->is_object()) return Fail(at, "expected an object");
            // Social::Fields() supplies both the permitted keys and, through its member pointers,
            // the strings to fill. A field added to that table is accepted and read here, and
            // written by JsonWriter, without further changes.
            std::vector<const char*> names;
            for (const auto& f : Social::Fields()) names.push_back(f.name);
            if (!KnownIn(*it, at, names)) return false;
            for (const auto& f : Social::Fields())
                if (!String(*it, f.name, at, out.socialInfo.*f.member)) return false;
        }
        if (auto it = value.find("resources"); it != value.end()) {
            if (!it->is_array()) return Fail(path + ".resources", "expected an array");
            // The set lives as long as this item's loop, so resource names must differ within an
            // item but may repeat in another.
            std::set<std::string> names;
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!Resource((*it)[i], path + ".resources[" + std::to_string(i) + "]", names, out))
                    return false;
        }
        return true;
    }

    // Settles the hash, size and address in steps: first the values given in the JSON, then those
    // computed from "file", then the base address for a relative Url. The name is checked for
    // duplicates last, and the result goes into the item's resourceHandler.
    bool Resource(const json& value, const std::string& path, std::set<std::string>& names,
                  ArCategoryItem& item) {
        if (!value.is_object()) return Fail(path, "expected an object");
        if (!KnownIn(value, path, kResourceFields)) return false;
        std::string name, url, hash, bundleName, file;
        if (!String(value, "name", path, name) || !String(value, "Url", path, url) ||
            !String(value, "Hash", path, hash) ||
            !String(value, "AssetBundleName", path, bundleName) ||
            !String(value, "file", path, file))
            return false;
        // Required, because it decides which kind of entry is added at the end and whether
        // AssetBundleName is allowed.
        auto type = value.find("type");
        if (type == value.end())
            return Fail(path + ".type", "missing (0 plain file, 1 content bundle)");
        std::int64_t kind = 0;
        if (!Int64(*type, path + ".type", 0, 1, kind)) return false;
        // Tests for the key and not its value, so even an empty AssetBundleName is refused for a
        // plain file.
        if (kind == 0 && value.contains("AssetBundleName"))
            return Fail(path + ".AssetBundleName", "only a content bundle (type 1) has one");
        // Stays 0 when neither ContentLength nor "file" is given.
        std::int64_t size = 0;
        if (auto it = value.find("ContentLength"); it != value.end())
            if (!Int64(*it, path + ".ContentLength", 0, std::numeric_limits<std::int64_t>::max(),
                       size))
                return false;
        if (value.contains("file")) {
            // The digest would overwrite both values, so giving them next to "file" is reported as
            // a contradiction.
            if (value.contains("Hash") || value.contains("ContentLength"))
                return Fail(path + ".file",
                            "give either \"file\" or \"Hash\" and \"ContentLength\"");
            // The path in "file" is taken relative to options_.jsonFolder.
            const auto digest = DigestFile(options_.jsonFolder / file);
            if (!digest) return Fail(path + ".file", digest.error());
            hash = digest->md5;
            size = digest->size;
            // A Url given in the JSON wins over a derived one. Only the last part of the path is
            // used: "art/star one.png" under a base of BASE becomes "BASE/star%20one.png".
            if (!value.contains("Url") && !options_.baseUrl.empty())
                url = UrlFor(std::filesystem::path(file).filename().string());
        }
        // An empty Url passes as it is, and keepRelativeUrls leaves a relative one unchanged.
        // Otherwise a base address is required to complete it.
        if (!url.empty() && !HasScheme(url) && !options_.keepRelativeUrls) {
            if (options_.baseUrl.empty())
                return Fail(path + ".Url", "\"" + url +
                                               "\" is a relative address: give the base address "
                                               "it is relative to (--base-url)");
            url = Below(url);
        }
        // A missing name counts as an empty string, so two unnamed resources in one item clash as
        // well.
        if (!names.insert(name).second)
            return Fail(path + ".name", "resource \"" + name + "\" is already in this item");
        if (kind == 1)
            item.resourceHandler.AddAssetBundleResource(name, bundleName, url, hash, size);
        else
            item.resourceHandler.AddResource(name, url, hash, size);
        return true;
    }

    // Whether `url` starts with "scheme:" (a letter, then letters, digits, "+", "-", ".").
    static bool HasScheme(const std::string& url) {
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (url.empty() || !letter(url[0])) return false;
        for (char c : url) {
            // Reached only if the characters before the colon fit a scheme. "files/a:b" stops at
            // the slash and counts as relative, and "star.png" runs out without a colon.
            if (c == ':') return true;
            if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
                return false;
        }
        return false;
    }

    // The base address joined with a relative address, which keeps its own escapes.
    std::string Below(const std::string& relative) const {
        // Slashes are trimmed from the end of the base and the start of the relative part, so one
        // slash joins them: "BASE//" and "/a%20b.png" give "BASE/a%20b.png". The relative part is
        // not escaped again, which would turn %20 into %2520.
        std::string url = options_.baseUrl;
        while (!url.empty() && url.back() == '/') url.pop_back();
        std::size_t from = 0;
        while (from < relative.size() && relative[from] == '/') ++from;
        return url + '/' + relative.substr(from);
    }

    // Takes a plain file name, not an address: a "%" in it is escaped to "%25", and a "/" would
    // become "%2F".
    std::string UrlFor(const std::string& fileName) const {
        std::string url = options_.baseUrl;
        while (!url.empty() && url.back() == '/') url.pop_back();
        url += '/';
        static constexpr char kHex[] = "0123456789ABCDEF";
        // unsigned char keeps the shift below within 0 to 15 for bytes above 127, where a negative
        // char would index outside kHex.
        for (unsigned char c : fileName) {
            const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                    c == '~';
            if (unreserved) {
                url += static_cast<char>(c);
            } else {
                url += '%';
                // High half first: a space, 0x20, becomes "%20", and the two UTF-8 bytes 0xC3 0xA9
                // become "%C3%A9".
                url += kHex[c >> 4];
                url += kHex[c & 15];
            }
        }
        return url;
    }

    // Held by reference, so the options must outlive the reader. In CatalogueFromJson they are the
    // caller's and the reader is a local.
    const JsonBuildOptions& options_;
    std::string error_;
};

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(const std::string& s) {
    // Bytes are read as unsigned so that the comparisons and masks below work for values above
    // 127.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            // The lead byte gives the sequence length, and its remaining low bits start the code
            // point.
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte in lead position, or a lead byte from 0xF8 up, fits no pattern.
            return false;
        }
        // A sequence cut off by the end of the string is refused before its bytes are read.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) return false;
            // Every continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        // Indexed by sequence length, giving the smallest code point that needs that many bytes.
        // C0 80 decodes to 0, which is below 0x80, and is refused as overlong.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

// Builds the tree in ordered_json, which keeps keys in the order they are inserted, so the order
// of the statements below is the order of the fields in the text.
class JsonWriter {
public:
    const std::string& Error() const { return error_; }

    // Starts from an empty object and adds "categories" at the very end, so after a failure out
    // holds no half-built list. An empty catalogue still gets an empty array.
    bool Catalogue(const CategoryList& categories, ordered_json& out) {
        out = ordered_json::object();
        ordered_json cats = ordered_json::array();
        for (std::size_t c = 0; c < categories.size(); ++c) {
            // The pointers in the list must not be null, as they are dereferenced directly; the
            // same goes for the items below.
            const ArCategory& category = *categories[c];
            const std::string path = "categories[" + std::to_string(c) + "]";
            ordered_json j = ordered_json::object();
            if (!Put(j, "name", category.name, path)) return false;
            ordered_json items = ordered_json::array();
            for (std::size_t i = 0; i < category.items.size(); ++i) {
                ordered_json item;
                if (!Item(*category.items[i], path + ".items[" + std::to_string(i) + "]", item))
                    return false;
                items.push_back(std::move(item));
            }
            j["items"] = std::move(items);
            cats.push_back(std::move(j));
        }
        out["categories"] = std::move(cats);
        return true;
    }

private:
    // Checks the encoding here because dump would throw on a bad string without saying which field
    // it came from.
    bool Put(ordered_json& object, const char* key, const std::string& value,
             const std::string& path) {
        if (!IsUtf8(value)) {
            error_ = path + "." + key + ": not valid UTF-8, which JSON cannot carry";
            return false;
        }
        object[key] = value;
        return true;
    }

    // Puts the strings through Put one at a time in a small holder object, so list entries get the
    // same encoding check as single fields, then moves the stored value into the array.
    bool PutStrings(ordered_json& object, const char* key, const std::vector<std::string>& values,
                    const std::string& path) {
        ordered_json list = ordered_json::array();
        for (std::size_t i = 0; i < values.size(); ++i) {
            ordered_json holder = ordered_json::object();
            if (!Put(holder, key, values[i], path + "." + key + "[" + std::to_string(i) + "]"))
                return false;
            list.push_back(std::move(holder[key]));
        }
        object[key] = std::move(list);
        return true;
    }

    // dump would write null for NaN and the infinities, which the reader refuses as a coordinate,
    // so they go out as the strings it knows.
    static ordered_json Coordinate(double v) {
        if (std::isnan(v)) return "NaN";
        if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
        return v;
    }

    // The keys must be among kItemFields, or the reader would reject the text produced here.
    // Fields are written even when empty.
    bool Item(const ArCategoryItem& item, const std::string& path, ordered_json& j) {
        j = ordered_json::object();
        if (!Put(j, "name", item.name, path) ||
            !Put(j, "categoryItemName", item.categoryItemName, path) ||
            !Put(j, "handlerPrefabName", item.HandlerPrefabName(), path) ||
            !Put(j, "categoryItemAddress", item.categoryItemAddress, path) ||
            !Put(j, "categoryItemDescriptionKey", item.categoryItemDescriptionKey, path))
            return false;
        ordered_json gps = ordered_json::array();
        // The nested braces become an object with x and y, because the library treats a list of
        // pairs that start with a string as key and value.
        for (const HighPrecisionPosition& p : item.gpsLocations)
            gps.push_back({{"x", Coordinate(p.x)}, {"y", Coordinate(p.y)}});
        j["gpsLocations"] = std::move(gps);
        if (!PutStrings(j, "openTimes", item.openTimes, path)) return false;
        ordered_json social = ordered_json::object();
        for (const auto& f : Social::Fields())
            if (!Put(social, f.name, item.socialInfo.*f.member, path + ".socialInfo")) return false;
        j["socialInfo"] = std::move(social);
        if (!Put(j, "acessPassword", item.acessPassword, path)) return false;
        // Written as a number, since the reader expects an integer from 0 to 3 here.
        j["arEnabledModes"] = static_cast<std::int32_t>(item.arEnabledModes);
        j["useExtendedTracking"] = item.useExtendedTracking;
        j["allowInStoreBuild"] = item.allowInStoreBuild;
        if (!PutStrings(j, "tags", item.tags, path)) return false;
        ordered_json resources = ordered_json::array();
        const auto& entries = item.resourceHandler.Entries();
        for (std::size_t r = 0; r < entries.size(); ++r) {
            const std::string at = path + ".resources[" + std::to_string(r) + "]";
            // Every entry must have its info set, as the pointer is dereferenced without a test.
            const ResourceDownloadInfo& info = *entries[r].info;
            ordered_json res = ordered_json::object();
            if (!Put(res, "name", entries[r].name, at)) return false;
            res["type"] = static_cast<std::int32_t>(info.ResourceType());
            if (!Put(res, "Url", info.Url, at) || !Put(res, "Hash", info.Hash, at)) return false;
            res["ContentLength"] = info.ContentLength;
            // The key is left out for other kinds of resource, because the reader refuses
            // AssetBundleName on a plain file, even if empty.
            if (const auto* bundle = dynamic_cast<const AssetBundleResourceDownloadInfo*>(&info))
                if (!Put(res, "AssetBundleName", bundle->AssetBundleName, at)) return false;
            resources.push_back(std::move(res));
        }
        j["resources"] = std::move(resources);
        return true;
    }

    std::string error_;
};

}  // namespace

// Syntax errors arrive as exceptions from the parser, and errors of content as a false return from
// the reader. Both end as an error Status, and the partly filled list is dropped with the
// function's locals.
engine::Result<CategoryList> CatalogueFromJson(std::string_view text,
                                               const JsonBuildOptions& options) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        return engine::Status::Error(e.what());
    }
    JsonReader reader(options);
    CategoryList categories;
    if (!reader.Catalogue(root, categories)) return engine::Status::Error(reader.Error());
    return categories;
}

// The text can be read back with CatalogueFromJson, but a resource with a relative Url then needs
// a baseUrl or keepRelativeUrls in the options.
engine::Result<std::string> CatalogueToJson(const CategoryList& categories) {
    ordered_json root;
    JsonWriter writer;
    if (!writer.Catalogue(categories, root)) return engine::Status::Error(writer.Error());
    std::string text;
    try {
        // Indents by two spaces. Strings were already checked by Put, and the catch turns an
        // exception from the library into an error Status for the caller.
        text = root.dump(2);
    } catch (const json::exception& e) {
        return engine::Status::Error(e.what());
    }
    // dump does not end the text with a line break, so one is added.
    text += '\n';
    return text;
}

}  // namespace vireo::tools
