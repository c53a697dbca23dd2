#pragma once
// Whether two paths name the same file or folder, so a tool can refuse to write its output
// over its input.
//
//   if (vireo::tools::SameFile(input, output)) fail("the output is the input");
#include <filesystem>

namespace vireo::tools {

// Through links and other spellings when both exist (std::filesystem::equivalent), else the
// same absolute, normalised path.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vireo::tools
