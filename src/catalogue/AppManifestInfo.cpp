/*
 * Converts the catalogue to and from a flat binary layout, in a file or in memory. WriteCategories
 * and ReadCategories define that layout, and the other methods only supply the source or target
 * and handle failures. The two must change together, along with the minimum record sizes that the
 * reader passes with each count. Readers and writers carry their own error state, so the loops
 * stop on it and the outcome is judged at the end.
 */
#include "src/catalogue/AppManifestInfo.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "src/catalogue/BinaryReader.h"
#include "src/catalogue/BinaryWriter.h"

namespace vireo {
namespace {

using ApplicationManifest = AppManifestInfo::ApplicationManifest;

// A category record takes at least its name (one byte) and its item count (four).
constexpr std::uint64_t kMinCategoryBytes = 1 + 4;
// An item record takes at least 5 strings, 2 counts, 13 strings, 1 string, the mode, the
// flag and 2 counts.
constexpr std::uint64_t kMinItemBytes = 5 + 4 + 4 + 13 + 1 + 4 + 1 + 4 + 4;
// Categories reserve no more than this up front (a record may take five bytes).
constexpr std::size_t kMaxCategoryReserve = 1024;

// Has no default case, so a compiler can warn when a ReadError value is added and not handled. A
// value outside the enum ends up as a format error.
ManifestReadStatus StatusOf(ReadError error) {
    switch (error) {
        case ReadError::None:
            return ManifestReadStatus::Ok;
        case ReadError::EndOfStream:
            return ManifestReadStatus::EndOfStream;
        case ReadError::Format:
            return ManifestReadStatus::FormatError;
        case ReadError::Io:
            return ManifestReadStatus::IoError;
    }
    return ManifestReadStatus::FormatError;
}

}  // namespace

bool ApplicationManifest::HasManifestFile() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(Path, ec);
}

// Writes the number of categories, then for each one its name, its item count and its items. A
// null category or item fails the whole write, even a null item that a store build might have left
// out.
void ApplicationManifest::WriteCategories(BinaryWriter& writer, const CategoryList& categories,
                                          bool isStoreBuild) {
    writer.WriteCount(categories.size());
    // Plain pointers suffice, since the categories own the items throughout the call. The items
    // are gathered first because their count precedes them in the file: with three items, one not
    // allowed in a store build, the count written is 2.
    std::vector<const ArCategoryItem*> chosen;
    for (std::size_t c = 0; c < categories.size() && writer.Ok(); ++c) {
        const ArCategory* category = categories[c].get();
        if (!category) {
            writer.Fail("category " + std::to_string(c) + " is missing");
            return;
        }
        writer.WriteString(category->name);
        chosen.clear();
        for (std::size_t i = 0; i < category->items.size(); ++i) {
            const ArCategoryItem* item = category->items[i].get();
            if (!item) {
                writer.Fail("category " + std::to_string(c) + ", item " + std::to_string(i) +
                            " is missing");
                return;
            }
            if (!isStoreBuild || item->allowInStoreBuild) chosen.push_back(item);
        }
        writer.WriteCount(chosen.size());
        for (const ArCategoryItem* item : chosen) item->Serialize(writer);
    }
}

ManifestReadResult ApplicationManifest::ReadCategories(BinaryReader& reader) {
    ManifestReadResult result;
    const std::int32_t categoryCount = reader.ReadCount("categoryCount", kMinCategoryBytes);
    // The cap keeps a large count from reserving much memory before any record is read: a count of
    // 5000 reserves 1024 entries and the vector grows from there. The cast needs a count that is
    // not negative.
    result.categories.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(categoryCount), kMaxCategoryReserve));
    for (std::int32_t c = 0; c < categoryCount && reader.Ok(); ++c) {
        // Has to be a named variable to last for the whole pass; an unnamed temporary would end on
        // this line.
        BinaryReader::Scope categoryScope(reader, "category", c);
        auto category = std::make_shared<ArCategory>();
        reader.ReadString(category->name, "name");
        const std::int32_t itemCount = reader.ReadCount("itemCount", kMinItemBytes);
        // The smallest item record adds up to 40 bytes, more than a shared_ptr takes, so this
        // count needs no cap of its own.
        category->items.reserve(static_cast<std::size_t>(itemCount));  // smaller than the records
        for (std::int32_t i = 0; i < itemCount && reader.Ok(); ++i) {
            BinaryReader::Scope itemScope(reader, "item", i);
            auto item = std::make_shared<ArCategoryItem>();
            item->Deserialize(reader);
            category->items.push_back(std::move(item));
        }
        result.categories.push_back(std::move(category));
    }
    // A record that failed midway has already been added to the list, so the whole list is cleared
    // rather than returned in part.
    if (!reader.Ok()) {
        result.status = StatusOf(reader.Error());
        result.error = reader.ErrorText();
        result.categories.clear();
    }
    return result;
}

// An empty result means failure: even an empty catalogue writes its category count.
std::vector<std::uint8_t> ApplicationManifest::WriteToBytes(const CategoryList& categories,
                                                            bool isStoreBuild) {
    std::vector<std::uint8_t> bytes;
    BinaryWriter writer(bytes);
    WriteCategories(writer, categories, isStoreBuild);
    if (!writer.Ok()) bytes.clear();
    return bytes;
}

ManifestReadResult ApplicationManifest::ReadFromBytes(std::span<const std::uint8_t> bytes) {
    BinaryReader reader(bytes);
    return ReadCategories(reader);
}

engine::Status ApplicationManifest::WriteToBinary(const CategoryList& categories,
                                                  bool isStoreBuild) const {
    const auto fail = [&](const std::string& reason) {
        return engine::Status::Error(Path.string() + ": " + reason);
    };
    // The temporary name is in the same folder, "manifest.bin.writing" for "manifest.bin", so the
    // rename stays within one file system and can replace the target in one step.
    std::filesystem::path temp = Path;
    temp += ".writing";
    std::FILE* file = std::fopen(temp.c_str(), "wbe");
    if (!file) return fail(std::string("cannot create the file: ") + std::strerror(errno));
    BinaryWriter writer(file);
    WriteCategories(writer, categories, isStoreBuild);
    engine::Status written = writer.Flush();
    // fflush hands the buffered bytes to the system and fsync pushes them to the device. Both come
    // before the rename, so that after a crash the final name does not stand for data that was
    // never written out.
    if (written && (std::fflush(file) != 0 || fsync(fileno(file)) != 0))
        written = engine::Status::Error(std::string("write failed: ") + std::strerror(errno));
    // Runs whatever happened before, to release the handle, but its error is kept only when there
    // is no earlier one.
    if (std::fclose(file) != 0 && written)
        written = engine::Status::Error(std::string("write failed: ") + std::strerror(errno));
    std::error_code ec;
    if (written) {
        std::filesystem::rename(temp, Path, ec);
        if (ec) written = engine::Status::Error("cannot replace the file: " + ec.message());
    }
    if (!written) {
        // The reason is already copied into written, so reusing ec here loses nothing.
        std::filesystem::remove(temp, ec);
        return fail(written.error());
    }
    return {};
}

ManifestReadResult ApplicationManifest::ReadFromBinary() const {
    ManifestReadResult result;
    if (!HasManifestFile()) {
        std::error_code ec;
        // Only a path with nothing at it gives NoFile. Something there that is not a regular file
        // goes on to Open.
        if (!std::filesystem::exists(Path, ec)) {
            result.status = ManifestReadStatus::NoFile;
            result.error = Path.string() + ": no such file";
            return result;
        }
    }
    auto reader = BinaryReader::Open(Path);
    if (!reader) {
        result.status = ManifestReadStatus::IoError;
        result.error = reader.error();
        return result;
    }
    result = ReadCategories(**reader);
    if (!result) result.error = Path.string() + ": " + result.error;
    return result;
}

}  // namespace vireo
