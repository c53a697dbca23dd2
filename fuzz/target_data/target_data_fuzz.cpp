// The target data reader (NAME.dat) on arbitrary bytes: it either fails with an error, or
// reads targets that the writer writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "arsdk/targets/TargetDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = arsdk::DecodeTargetData(std::span(data, size));
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> again = arsdk::EncodeTargetData(*read);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
