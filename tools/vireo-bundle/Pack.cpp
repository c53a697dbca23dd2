/*
 * Turns a folder tree into one bundle file in two passes. The first walks the folder and gathers
 * relative paths, leaving out hidden names, links and the output file itself; the list is then
 * sorted. The second derives a type and an asset name from each path, checks the path, name and
 * sizes, reads the bytes and hands them to a BundleWriter. The output is written after the last
 * file has been accepted, so a failure on the way returns before the writer touches it.
 */
#include "tools/vireo-bundle/Pack.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "engine/content/Bundle.h"
#include "engine/content/BundleIndex.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/SafePath.h"

namespace vireo::bundletool {
namespace fs = std::filesystem;

namespace {

engine::Status Fail(std::string text) {
    return engine::Status::Error(std::move(text));
}

// Tests each part of the path, so a file is hidden by a folder above it too: ".cache/a.png" and
// "ui/.a.png" both count.
bool Hidden(const fs::path& relative) {
    for (const fs::path& part : relative)
        if (!part.empty() && part.string().front() == '.') return true;
    return false;
}

bool ReadWhole(const fs::path& file, std::vector<std::uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// Expects the extension with its dot, as path::extension gives it. An empty one, from a file
// without an extension, falls through to Bytes.
engine::AssetType TypeForExtension(std::string extension) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg")
        return engine::AssetType::Texture;
    if (extension == ".json") return engine::AssetType::Template;
    if (extension == ".mp4" || extension == ".webm" || extension == ".mov")
        return engine::AssetType::Video;
    if (extension == ".txt") return engine::AssetType::Text;
    if (extension == ".gltf" || extension == ".glb") return engine::AssetType::Model;
    if (extension == ".wav" || extension == ".ogg" || extension == ".mp3")
        return engine::AssetType::Audio;
    return engine::AssetType::Bytes;
}

engine::Status PackFolder(const fs::path& folder, const fs::path& output, std::string name,
                          std::ostream& report) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Fail("\"" + folder.string() + "\" is not a folder");
    if (name.empty()) return Fail("the bundle name is empty");

    // Files in name order, so that the same folder always packs the same way.
    std::vector<fs::path> files;
    // The error_code overloads report through ec instead of throwing. A failed increment ends the
    // loop, and the check after it tells that apart from a normal end.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(folder);
        if (Hidden(relative)) {
            // Keeps the walk out of a hidden folder, whose files would otherwise be visited and
            // rejected one by one.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Must come before is_regular_file, which follows links and would accept a link to a file.
        if (it->is_symlink(ec)) {
            report << "skipping link " << relative.generic_string() << "\n";
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        // equivalent compares the files themselves, not their spelling, so a bundle written into
        // the folder is not packed into its successor.
        if (fs::exists(output, ec) && fs::equivalent(it->path(), output, ec))
            continue;  // an earlier result
        files.push_back(relative);
    }
    if (ec) return Fail("cannot list \"" + folder.string() + "\": " + ec.message());
    std::sort(files.begin(), files.end());

    const engine::BundleOptions limits;
    engine::BundleWriter writer(std::move(name));
    // Maps an asset name to the file that took it first, so a clash can name both files.
    std::map<std::string, std::string> sourceOfName;
    std::uint64_t total = 0;
    for (const fs::path& relative : files) {
        const std::string path = relative.generic_string();
        if (engine::Status safe = engine::IsSafeRelativePath(path); !safe)
            return Fail("cannot pack \"" + path + "\": " + safe.error());
        engine::AssetType type = TypeForExtension(relative.extension().string());
        fs::path stem = relative;
        stem.replace_extension();
        // "walk.clip.json" has the stem "walk.clip", whose own extension ".clip" changes the type
        // and is dropped too, leaving "walk". For "walk.v2.json" the inner ".v2" matches nothing,
        // so the asset is "walk.v2".
        if (type == engine::AssetType::Template) {  // NAME.clip.json, NAME.controller.json
            std::string inner = stem.extension().string();
            std::transform(inner.begin(), inner.end(), inner.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (inner == ".clip" || inner == ".controller") {
                type = inner == ".clip" ? engine::AssetType::AnimationClip
                                        : engine::AssetType::AnimatorController;
                stem.replace_extension();
            }
        }
        const std::string assetName = stem.generic_string();
        // emplace leaves an existing entry alone, so "it" points at the earlier file. "a.png" and
        // "a.txt" clash, since both become "a".
        if (auto [it, fresh] = sourceOfName.emplace(assetName, path); !fresh)
            return Fail("\"" + it->second + "\" and \"" + path + "\" would both be named \"" +
                        assetName + "\"");
        // The size is checked before the read, so an oversized file is refused without being
        // loaded into memory.
        const auto size = fs::file_size(folder / relative, ec);
        if (ec) return Fail("cannot read \"" + path + "\": " + ec.message());
        if (size > limits.maxEntryBytes)
            return Fail("\"" + path + "\" is larger than a bundle entry may be (" +
                        std::to_string(limits.maxEntryBytes) + " bytes)");
        total += size;
        if (total > limits.maxTotalBytes)
            return Fail("the files are larger together than a bundle may be (" +
                        std::to_string(limits.maxTotalBytes) + " bytes)");
        std::vector<std::uint8_t> bytes;
        if (!ReadWhole(folder / relative, bytes)) return Fail("cannot read \"" + path + "\"");
        writer.Add(assetName, type, "assets/" + path, std::move(bytes));
    }
    if (engine::Status written = writer.Write(output); !written) return written;
    report << "packed " << writer.Count() << " asset" << (writer.Count() == 1 ? "" : "s")
           << " into " << output.string() << "\n";
    return {};
}

}  // namespace vireo::bundletool
