#include "engine/net/BundleCheck.h"

#include "engine/content/ZipReader.h"
#include "engine/net/WebErrors.h"

namespace engine {

bool CheckReceivedBundle(const std::filesystem::path& file, const BundleOptions& options,
                         std::string* error) {
    std::string reason;
    auto fail = [&] {
        if (error) *error = std::string(web_error::kBundleLoadPrefix) + reason;
        return false;
    };
    if (!Bundle::LoadFromFile(file, &reason, options)) return fail();
    auto zip = ZipReader::OpenFile(file, options.maxEntries, &reason);
    if (!zip) return fail();
    const auto ignore = [](const std::uint8_t*, std::size_t) { return true; };
    for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
        if (zip->Entries()[i].name.ends_with('/')) continue;  // a folder
        if (!zip->Stream(i, options.maxEntryBytes, ignore, &reason)) return fail();
    }
    return true;
}

}  // namespace engine
