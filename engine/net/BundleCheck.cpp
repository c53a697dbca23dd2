#include "engine/net/BundleCheck.h"

#include "engine/content/ZipReader.h"
#include "engine/net/WebErrors.h"

namespace engine {

Status CheckReceivedBundle(const std::filesystem::path& file, const BundleOptions& options) {
    auto fail = [](const std::string& reason) {
        return Status::Error(std::string(web_error::kBundleLoadPrefix) + reason);
    };
    if (auto opened = Bundle::LoadFromFile(file, options); !opened) return fail(opened.error());
    auto zip = ZipReader::OpenFile(file, options.maxEntries);
    if (!zip) return fail(zip.error());
    const auto ignore = [](const std::uint8_t*, std::size_t) { return true; };
    for (std::size_t i = 0; i < (*zip)->Entries().size(); ++i) {
        if ((*zip)->Entries()[i].name.ends_with('/')) continue;  // a folder
        if (Status read = (*zip)->Stream(i, options.maxEntryBytes, ignore); !read)
            return fail(read.error());
    }
    return {};
}

}  // namespace engine
