/*
 * Opens the file first as a content bundle and then as a zip archive, and streams each entry that
 * is not a folder. The first failure ends the check, and its reason goes into the error text.
 */
#include "src/download/BundleFileCheck.h"

#include "engine/content/Bundle.h"
#include "engine/content/ZipReader.h"

namespace vireo {

bool CheckBundleFile(const std::filesystem::path& file, std::string* error) {
    const engine::BundleOptions limits;
    std::string reason;
    // Reads reason when called, so it reports what the failing step has just stored; error may be
    // null.
    auto fail = [&] {
        if (error) *error = "The received file is not a content bundle: " + reason;
        return false;
    };
    if (!engine::Bundle::LoadFromFile(file, &reason, limits)) return fail();
    auto zip = engine::ZipReader::OpenFile(file, limits.maxEntries, &reason);
    if (!zip) return fail();
    // Discards the data and returns true to keep the stream going, as only the result of reading
    // matters.
    const auto ignore = [](const std::uint8_t*, std::size_t) { return true; };
    for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
        if (zip->Entries()[i].name.ends_with('/')) continue;  // a folder
        if (!zip->Stream(i, limits.maxEntryBytes, ignore, &reason)) return fail();
    }
    return true;
}

}  // namespace vireo
