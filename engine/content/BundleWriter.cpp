/*
 * Collects named assets in memory, then checks them and writes them as one zip archive with a JSON
 * index as its first entry. Add only appends; names and paths are judged when Write runs, before
 * the archive is opened, so a bad entry touches no file. libzip keeps pointers to the asset bytes
 * until the archive is closed, so they have to outlive that call.
 */
#include "engine/content/BundleWriter.h"

#include <zip.h>

#include <set>
#include <system_error>

#include "engine/content/SafePath.h"

namespace engine {
namespace {

// Queues one entry without copying its data: libzip reads the bytes at zip_close, so the caller
// keeps them alive and unchanged until then.
Status AddEntry(zip_t* archive, const std::string& path, const std::vector<std::uint8_t>& bytes,
                bool compress) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source)
        return Status::Error(std::string("cannot add \"") + path + "\": " + zip_strerror(archive));
    const zip_int64_t at = zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8);
    // A failed zip_file_add leaves the source with the caller, who frees it; after success the
    // archive owns it.
    if (at < 0) {
        zip_source_free(source);
        return Status::Error(std::string("cannot add \"") + path + "\": " + zip_strerror(archive));
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(at),
                                 compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0)
        return Status::Error(std::string("cannot set compression of \"") + path +
                             "\": " + zip_strerror(archive));
    return {};
}

}  // namespace

// Both vectors grow together, since Write pairs index_.assets[i] with bytes_[i].
void BundleWriter::Add(std::string name, AssetType type, std::string path,
                       std::vector<std::uint8_t> bytes) {
    index_.assets.push_back({std::move(name), type, std::move(path)});
    bytes_.push_back(std::move(bytes));
}

Status BundleWriter::Write(const std::filesystem::path& file) const {
    if (index_.name.empty()) return Status::Error("the bundle has no name");
    std::set<std::string> names, paths;
    for (const BundleEntry& e : index_.assets) {
        if (e.name.empty()) return Status::Error("an asset has an empty name");
        if (!names.insert(e.name).second)
            return Status::Error("two assets are named \"" + e.name + "\"");
        if (Status safe = IsSafeRelativePath(e.path); !safe)
            return Status::Error("asset \"" + e.name + "\": " + safe.error());
        if (e.path == kBundleIndexFile)
            return Status::Error("asset \"" + e.name + "\" uses the index's path");
        if (!paths.insert(e.path).second)
            return Status::Error("two assets are stored at \"" + e.path + "\"");
    }
    const std::string indexText = WriteBundleIndex(index_);
    // Lives at function scope because libzip reads this buffer as late as zip_close.
    const std::vector<std::uint8_t> indexBytes(indexText.begin(), indexText.end());

    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const std::string text =
            "cannot create \"" + file.string() + "\": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return Status::Error(text);
    }
    Status added = AddEntry(archive, std::string(kBundleIndexFile), indexBytes, true);
    // Ends at the first failure, leaving its reason in added.
    for (std::size_t i = 0; added && i < index_.assets.size(); ++i) {
        const AssetType type = index_.assets[i].type;
        const bool compress = type != AssetType::Texture && type != AssetType::Video;
        added = AddEntry(archive, index_.assets[i].path, bytes_[i], compress);
    }
    if (!added) {
        // Drops the queued entries without writing; a file already at the target stays as it was.
        zip_discard(archive);
        return added;
    }
    // libzip writes to a temporary file beside the target and renames it when complete.
    if (zip_close(archive) != 0) {
        // The message is built before zip_discard, which frees the archive that holds the error
        // text.
        const std::string text = "cannot write \"" + file.string() + "\": " + zip_strerror(archive);
        zip_discard(archive);
        return Status::Error(text);
    }
    return {};
}

}  // namespace engine
