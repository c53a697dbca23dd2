#pragma once
// Writes a content bundle: the assets' bytes under their entry paths and the index
// "bundle.json". Pictures and video clips are stored as they are (already compressed),
// everything else is deflated.
//
//   engine::BundleWriter writer("lamp");
//   writer.Add("cover", engine::AssetType::Texture, "assets/cover.png", pngBytes);
//   if (engine::Status s = writer.Write("lamp.bundle"); !s) Log::Error("{0}", s.error());
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/BundleIndex.h"
#include "engine/core/Status.h"

namespace engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string name) { index_.name = std::move(name); }

    void Add(std::string name, AssetType type, std::string path, std::vector<std::uint8_t> bytes);
    std::size_t Count() const { return index_.assets.size(); }

    // Checks the names (unique, non-empty) and paths (safe, unique, not the index's), then
    // writes the archive; the reason, and no file, otherwise.
    Status Write(const std::filesystem::path& file) const;

private:
    BundleIndex index_;
    std::vector<std::vector<std::uint8_t>> bytes_;  // parallel to index_.assets
};

}  // namespace engine
