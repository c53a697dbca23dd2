#pragma once
// The content cache's file work: the one check that turns a sub-folder and a file name from
// outside data into a path under the cache root, and writes that replace a file atomically
// (a temporary file beside the target, synced, then renamed into place).
//
//   auto path = vireo::CacheFiles::Confine(root, "TargetDatabase", name);
//   if (!path) return path.status();                    // refused: nothing is written
//   if (engine::Status s = vireo::CacheFiles::WriteReplacing(*path, bytes); !s) return s;
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Status.h"

namespace vireo {

class CacheFiles {
public:
    // Suffixes of the cache's own files; plain file names may not end with them.
    static constexpr std::string_view kHashSuffix = "_hash";
    static constexpr std::string_view kTempSuffix = ".part";

    // root + "/" + the sub-folder's non-empty parts + "/" + CacheNames::Fit(fileName), when
    // the file name is one plain name (not empty, ".", "..", no "/", backslash, colon, NUL
    // or other control character, no reserved suffix), the sub-folder is relative and free
    // of "." and ".." parts, and the result, with links already on disk resolved, stays
    // under the root. Otherwise the reason.
    static engine::Result<std::string> Confine(const std::string& root, std::string_view cachePath,
                                               std::string_view fileName);
    // The path of the temporary file used while replacing `path`.
    static std::string TempPath(const std::string& path);
    // Replaces the file at `path` (folders must exist) with `data`.
    static engine::Status WriteReplacing(const std::string& path,
                                         std::span<const std::uint8_t> data);
    // Replaces the file at `path` with the file `source`, moved (or copied and then
    // removed, across file systems).
    static engine::Status MoveReplacing(const std::filesystem::path& source,
                                        const std::string& path);
    // Removes the file if it is there; fails only when it is there and cannot be removed.
    static engine::Status RemoveIfPresent(const std::string& path);
};

}  // namespace vireo
