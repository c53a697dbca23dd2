#include "engine/content/SafePath.h"

#include <algorithm>
#include <system_error>

namespace engine {
namespace {

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path, std::string* error) {
    const std::string quoted = "\"" + std::string(path) + "\"";
    if (path.empty()) return Fail(error, "empty path");
    if (path.front() == '/') return Fail(error, "absolute path " + quoted);
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') return Fail(error, "backslash in path " + quoted);
        if (c == ':') return Fail(error, "colon in path " + quoted);
        if (u < 0x20 || u == 0x7f) return Fail(error, "control character in path " + quoted);
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return Fail(error, "empty part in path " + quoted);
        if (part == "." || part == "..")
            return Fail(error, "\"" + std::string(part) + "\" in path " + quoted);
        start = end + 1;
    }
    return true;
}

std::filesystem::path ConfinedPath(const std::filesystem::path& root, std::string_view relative,
                                   std::string* error) {
    if (!IsSafeRelativePath(relative, error)) return {};
    if (root.empty()) {
        Fail(error, "no folder given");
        return {};
    }
    std::error_code ec;
    std::filesystem::path base =
        std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    if (!base.has_filename()) base = base.parent_path();  // "folder/" names "folder"
    if (ec) {
        Fail(error, "cannot resolve folder \"" + root.string() + "\": " + ec.message());
        return {};
    }
    const std::filesystem::path joined = base / std::filesystem::path(std::string(relative));
    // Resolves links that already exist on disk (a folder inside the root that is a link to
    // elsewhere would otherwise lead outside).
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(joined, ec);
    if (ec) {
        Fail(error, "cannot resolve path \"" + joined.string() + "\": " + ec.message());
        return {};
    }
    const auto [rootEnd, resolvedAt] =
        std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (rootEnd != base.end() || resolvedAt == resolved.end()) {
        Fail(error,
             "path \"" + std::string(relative) + "\" leads outside \"" + base.string() + "\"");
        return {};
    }
    return joined;
}

}  // namespace engine
