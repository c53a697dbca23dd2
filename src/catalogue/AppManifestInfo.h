#pragma once
// The manifest: where it is fetched from (AppManifestInfo, a deployment setting) and its
// file on disk (ApplicationManifest), which holds the whole catalogue. The reader is the
// exact mirror of the writer: reading a file and writing it again gives the same bytes.
//
//   vireo::AppManifestInfo::ApplicationManifest manifest(cacheFolder + "/manifest.bin");
//   auto read = manifest.ReadFromBinary();
//   if (read.status == vireo::ManifestReadStatus::NoFile) { ...download first... }
//   else if (!read) engine::Log::Error("{0}", read.error);   // nothing of the file is kept
//   else categories = std::move(read.categories);
//
//   std::string error;
//   if (!manifest.WriteToBinary(categories, /*isStoreBuild=*/true, &error)) ...;
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Status.h"
#include "src/catalogue/ArCategory.h"

namespace vireo {

class BinaryReader;
class BinaryWriter;

enum class ManifestReadStatus {
    Ok = 0,
    NoFile = 1,       // nothing at the path
    EndOfStream = 2,  // the file ends early
    FormatError = 3,  // a malformed length, count or record
    IoError = 4,      // the file cannot be opened or read
};

struct ManifestReadResult {
    ManifestReadStatus status = ManifestReadStatus::Ok;
    std::string error;        // names the place: "<file>: format error at byte 17 (...)"
    CategoryList categories;  // empty unless status is Ok
    explicit operator bool() const { return status == ManifestReadStatus::Ok; }
};

class AppManifestInfo {
public:
    std::string manifestUrl;   // the manifest's address on the content server
    std::string manifestHash;  // not used at run time

    class ApplicationManifest {
    public:
        explicit ApplicationManifest(std::filesystem::path path) : Path(std::move(path)) {}

        std::filesystem::path Path;
        std::int32_t applicationVersion = 0;  // not written to the file

        bool HasManifestFile() const;
        // Writes every category, and for a store build only the items with
        // allowInStoreBuild (a category left without items is still written). The file is
        // written beside Path and renamed into place, so a failed write leaves any earlier
        // file as it was. The error names the file.
        engine::Status WriteToBinary(const CategoryList& categories, bool isStoreBuild) const;
        // The catalogue in the file; NoFile when there is none; any other failure returns
        // no categories at all.
        ManifestReadResult ReadFromBinary() const;

        // The same, with bytes in memory.
        static std::vector<std::uint8_t> WriteToBytes(const CategoryList& categories,
                                                      bool isStoreBuild);
        static ManifestReadResult ReadFromBytes(std::span<const std::uint8_t> bytes);
        // The file layout through a given writer or reader.
        static void WriteCategories(BinaryWriter& writer, const CategoryList& categories,
                                    bool isStoreBuild);
        static ManifestReadResult ReadCategories(BinaryReader& reader);
    };
};

}  // namespace vireo
