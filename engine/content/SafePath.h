#pragma once
// The one path from names found in outside data (bundle entries, content) to the file
// system: a relative name is checked and confined under a root folder, so nothing is ever
// written outside it.
//
//   std::string error;
//   if (!engine::IsSafeRelativePath("clips/intro.mp4", &error)) ...;
//   auto file = engine::ConfinedPath("/data/videos", "clips/intro.mp4", &error);
//   if (file.empty()) Log::Error("{0}", error);   // else: /data/videos/clips/intro.mp4
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// True for a non-empty, relative, forward-slash path whose parts are neither empty, "." nor
// ".." and that holds no backslash, colon or control character. Otherwise false with the
// reason in `error` (may be null).
[[nodiscard]] bool IsSafeRelativePath(std::string_view path, std::string* error);

// `root` / `relative` when `relative` is safe and the result, with symbolic links already on
// disk resolved, stays inside `root`; an empty path with the reason otherwise.
[[nodiscard]] std::filesystem::path ConfinedPath(const std::filesystem::path& root,
                                                 std::string_view relative, std::string* error);

}  // namespace engine
