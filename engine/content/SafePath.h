#pragma once
// The one path from names found in outside data (bundle entries, content) to the file
// system: a relative name is checked and confined under a root folder, so nothing is ever
// written outside it.
//
//   if (engine::Status safe = engine::IsSafeRelativePath("clips/intro.mp4"); !safe) ...;
//   auto file = engine::ConfinedPath("/data/videos", "clips/intro.mp4");
//   if (!file) Log::Error("{0}", file.error());   // else: /data/videos/clips/intro.mp4
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Status.h"

namespace engine {

// Success for a non-empty, relative, forward-slash path whose parts are neither empty, "." nor
// ".." and that holds no backslash, colon or control character; otherwise the reason.
Status IsSafeRelativePath(std::string_view path);

// `root` / `relative` when `relative` is safe and the result, with symbolic links already on
// disk resolved, stays inside `root`; the reason otherwise.
Result<std::filesystem::path> ConfinedPath(const std::filesystem::path& root,
                                           std::string_view relative);

}  // namespace engine
