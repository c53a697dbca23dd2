/*
 * Turns a relative name into a path under a given folder in two stages. The name is first judged
 * as text, without touching the disk; then the joined path is resolved and compared with the
 * resolved folder, which catches links the text can't show.
 */
#include "engine/content/SafePath.h"

#include <algorithm>
#include <system_error>

namespace engine {

Status IsSafeRelativePath(std::string_view path) {
    const std::string quoted = "\"" + std::string(path) + "\"";
    if (path.empty()) return Status::Error("empty path");
    if (path.front() == '/') return Status::Error("absolute path " + quoted);
    for (char c : path) {
        // Plain char may be signed, and then UTF-8 bytes such as 0xc3 would be negative and count
        // as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') return Status::Error("backslash in path " + quoted);
        if (c == ':') return Status::Error("colon in path " + quoted);
        if (u < 0x20 || u == 0x7f) return Status::Error("control character in path " + quoted);
    }
    std::size_t start = 0;
    // The <= gives a trailing slash its empty last part: for "a/" start becomes 2, equal to the
    // size, and the part found is "", which is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return Status::Error("empty part in path " + quoted);
        if (part == "." || part == "..")
            return Status::Error("\"" + std::string(part) + "\" in path " + quoted);
        start = end + 1;
    }
    return {};
}

Result<std::filesystem::path> ConfinedPath(const std::filesystem::path& root,
                                           std::string_view relative) {
    if (Status safe = IsSafeRelativePath(relative); !safe) return safe;
    if (root.empty()) return Status::Error("no folder given");
    std::error_code ec;
    std::filesystem::path base =
        std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    // Left in, the empty last element would find no match in the comparison below.
    if (!base.has_filename()) base = base.parent_path();  // "folder/" names "folder"
    if (ec)
        return Status::Error("cannot resolve folder \"" + root.string() + "\": " + ec.message());
    const std::filesystem::path joined = base / std::filesystem::path(std::string(relative));
    // Resolves links that already exist on disk (a folder inside the root that is a link to
    // elsewhere would otherwise lead outside).
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(joined, ec);
    if (ec)
        return Status::Error("cannot resolve path \"" + joined.string() + "\": " + ec.message());
    // Compares whole path elements, so "/data/videos2" does not count as inside "/data/videos", as
    // it would by string prefix. A path that resolves to the folder itself is refused too.
    const auto [rootEnd, resolvedAt] =
        std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (rootEnd != base.end() || resolvedAt == resolved.end())
        return Status::Error("path \"" + std::string(relative) + "\" leads outside \"" +
                             base.string() + "\"");
    // Links stay unresolved in the returned path.
    return joined;
}

}  // namespace engine
