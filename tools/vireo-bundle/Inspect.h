#pragma once
// `vireo-bundle list` and `vireo-bundle verify`: what a bundle holds, and whether every
// asset in it loads.
//
//   int code = vireo::bundletool::ListBundle("lamp.bundle", std::cout, std::cerr);
#include <filesystem>
#include <ostream>

namespace vireo::bundletool {

// Each returns the program's exit code: 0 when all is well, 1 otherwise.
int ListBundle(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// Textures decode, texts and bytes and video clips read whole with their checksums, and
// templates are JSON documents with an "objects" list. (Their components are checked when
// the application loads them: only it knows every component type.)
int VerifyBundle(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace vireo::bundletool
