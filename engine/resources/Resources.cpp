/*
 * Turns a resource name into a file under the resources folder and reads its text. LoadText calls
 * Find, which splits and checks the name, asks Root for the folder and lets FindIn look there.
 * Root works the folder out afresh on each call unless SetRoot has stored one, so a change takes
 * effect at the next lookup. Refused names, absent files and files that cannot be opened come back
 * as error results.
 */
#include "engine/resources/Resources.h"

#include <fmt/core.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path>& ExplicitRoot() {
    static std::optional<fs::path> root;
    return root;
}

// Relies on Linux's /proc; on failure the empty path makes Root's first two candidates relative to
// the working directory.
fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// A name's parts, or false when any part could lead outside the resources folder.
bool SplitName(std::string_view name, std::vector<std::string>& parts) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    // "Languages/English" gives {"Languages", "English"}; "a//b" and "a/" yield an empty part and
    // are refused. Success leaves at least one part, which FindIn needs for parts.back().
    while (true) {
        const auto slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        parts.emplace_back(part);
        if (slash == std::string_view::npos) return true;
        name.remove_prefix(slash + 1);
    }
}

// The file of a name's parts under `root`: the exact name, else the first file in name order
// whose name without its extension is the last part.
std::optional<fs::path> FindIn(const fs::path& root, const std::vector<std::string>& parts) {
    fs::path folder = root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) folder /= parts[i];
    const std::string& last = parts.back();

    std::error_code ec;
    const fs::path exact = folder / last;
    if (fs::is_regular_file(exact, ec)) return exact;

    std::vector<fs::path> matches;
    // A missing folder sets ec, so the loop is skipped and the result is nullopt. stem() drops
    // just the last extension: "Menu" finds "Menu.xml" but not "Menu.en.xml".
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (it->path().stem() == last && it->is_regular_file(fileError)) {
            matches.push_back(it->path());
        }
    }
    if (matches.empty()) return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

void Resources::SetRoot(fs::path folder) {
    ExplicitRoot() = std::move(folder);
}

void Resources::ResetRoot() {
    ExplicitRoot().reset();
}

fs::path Resources::Root() {
    if (ExplicitRoot()) return *ExplicitRoot();
    const fs::path executableFolder = ExecutableFolder();
    const fs::path besideExecutable = executableFolder / "resources";
    if (IsFolder(besideExecutable)) return besideExecutable;
    const fs::path installed = executableFolder.parent_path() / "share" / "vireo" / "resources";
    if (IsFolder(installed)) return installed;
#ifdef VIREO_BUILD_TREE_RESOURCES
    const fs::path sourceTree = VIREO_BUILD_TREE_RESOURCES;
    if (IsFolder(sourceTree)) return sourceTree;
#endif
    // No candidate exists, so Find's error message will name this folder.
    return besideExecutable;
}

std::string Resources::AssetName(std::string_view name) {
    const auto slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

Result<fs::path> Resources::Find(std::string_view name) {
    std::vector<std::string> parts;
    if (!SplitName(name, parts)) {
        return Status::Error(fmt::format("invalid resource name \"{0}\"", name));
    }
    const fs::path root = Root();
    if (std::optional<fs::path> file = FindIn(root, parts)) return *std::move(file);
#if defined(VIREO_BUILD_TREE_RESOURCES) && defined(VIREO_BUILD_TREE_GENERATED_RESOURCES)
    // The generated folder is a second choice for the source tree alone; under another root it is
    // not searched.
    if (root == VIREO_BUILD_TREE_RESOURCES) {
        if (std::optional<fs::path> file = FindIn(VIREO_BUILD_TREE_GENERATED_RESOURCES, parts))
            return *std::move(file);
    }
#endif
    return Status::Error(fmt::format("resource \"{0}\" not found in {1}", name, root.string()));
}

Result<ResourceText> Resources::LoadText(std::string_view name) {
    const Result<fs::path> file = Find(name);
    if (!file) return file.status();
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // A failed open is an error. An empty file sets the fail state on `text`, not on `in`, so it
    // loads as empty text.
    if (!in || in.bad()) {
        return Status::Error(
            fmt::format("resource \"{0}\" could not be read from {1}", name, file->string()));
    }
    return ResourceText{AssetName(name), std::move(text).str()};
}

}  // namespace engine
