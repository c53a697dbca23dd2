#pragma once
// The index of a content bundle: the file "bundle.json" at the top of the archive, naming
// every asset with its type and the archive entry that holds it.
//
//   {"format": 1, "name": "lamp",
//    "assets": [{"name": "cover", "type": "texture", "path": "assets/cover.png"},
//               {"name": "Lamp", "type": "template", "path": "assets/Lamp.json"}]}
//
//   engine::Result<engine::BundleIndex> index = engine::ParseBundleIndex(text);
//   if (!index) Log::Error("{0}", index.error());
//
// Types: "texture" (PNG or JPEG), "template" (an object tree in the scene-file format),
// "video" (written out as a file), "text" and "bytes". Asset names are unique; paths are
// relative archive entry names with forward slashes and no "." or ".." parts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Status.h"

namespace engine {

inline constexpr std::string_view kBundleIndexFile = "bundle.json";
inline constexpr int kBundleFormat = 1;

struct BundleEntry {
    std::string name;
    AssetType type = AssetType::Bytes;
    std::string path;
};

struct BundleIndex {
    std::string name;
    std::vector<BundleEntry> assets;
};

// "texture", "text", "bytes", "video", "template".
std::string_view AssetTypeName(AssetType type);
std::optional<AssetType> ParseAssetTypeName(std::string_view name);

// Reads and checks an index; otherwise an error naming the asset and the field.
Result<BundleIndex> ParseBundleIndex(std::string_view json);
std::string WriteBundleIndex(const BundleIndex& index);

}  // namespace engine
