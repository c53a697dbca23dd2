// The target summary reader (NAME.xml) on arbitrary text: it either fails with an error, or
// reads named targets with plain sizes, whose written summary reads back to the same sizes
// and counts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arsdk/targets/TargetDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read =
        arsdk::DecodeTargetSummary(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    arsdk::TargetDatabase db{read->first, {}};
    for (const arsdk::TargetSummary& s : read->second) {
        if (s.name.empty() || !(s.width > 0) || !(s.height > 0)) std::abort();
        if (s.features > 100000) return 0;  // writing it back would hold every feature
        arsdk::ImageTargetData t;
        t.name = s.name;
        t.width = s.width;
        t.height = s.height;
        t.greyWidth = s.greyWidth;
        t.greyHeight = s.greyHeight;
        t.features.resize(s.features);
        db.targets.push_back(std::move(t));
    }
    const auto again = arsdk::DecodeTargetSummary(arsdk::EncodeTargetSummary(db));
    if (!again || again->second.size() != read->second.size()) std::abort();
    for (std::size_t i = 0; i < again->second.size(); ++i) {
        const arsdk::TargetSummary& a = again->second[i];
        const arsdk::TargetSummary& b = read->second[i];
        if (a.width != b.width || a.height != b.height || a.features != b.features) std::abort();
    }
    return 0;
}
