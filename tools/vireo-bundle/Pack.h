#pragma once
// `vireo-bundle pack`: a folder's files become a content bundle's assets.
//
//   engine::Status packed =
//       vireo::bundletool::PackFolder("content/lamp", "lamp.bundle", "lamp", std::cout);
//   if (!packed) std::cerr << packed.error();
//
// Every regular file below the folder becomes one asset (links and names starting with "."
// are skipped). Its type comes from its extension, in any case: .png .jpg .jpeg texture,
// .json template (but .clip.json an animation clip, .controller.json an animator controller,
// named without either extension), .mp4 .webm .mov video, .txt text, anything else bytes.
// Its name is its path below the folder without the extension, folders joined with "/"
// ("cover.png" is "cover", "ui/star.png" is "ui/star"). It is stored at "assets/" + its path
// below the folder.
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Status.h"

namespace vireo::bundletool {

engine::AssetType TypeForExtension(std::string extension);

// Writes the bundle, reporting skipped links and the result on `report`.
engine::Status PackFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                          std::string name, std::ostream& report);

}  // namespace vireo::bundletool
