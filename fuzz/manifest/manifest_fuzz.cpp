// The manifest reader on arbitrary bytes: it either fails with an error and no catalogue,
// or reads a catalogue that the writer writes back to bytes that read and write again the
// same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "src/catalogue/AppManifestInfo.h"

using Manifest = vireo::AppManifestInfo::ApplicationManifest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = Manifest::ReadFromBytes(std::span(data, size));
    if (!read) {
        if (!read.categories.empty() || read.error.empty()) std::abort();
        return 0;
    }
    const auto bytes = Manifest::WriteToBytes(read.categories, false);
    const auto again = Manifest::ReadFromBytes(bytes);
    if (!again || Manifest::WriteToBytes(again.categories, false) != bytes) std::abort();
    return 0;
}
