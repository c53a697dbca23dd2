/*
 * Walks text with ICU's U8_NEXT, which moves the index past one sequence and yields a negative
 * code point when it is ill-formed. The check stops at the first such sequence; the repair copies
 * everything else byte for byte.
 */
#include "engine/text/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace engine {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size() + 8);
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // "A", the byte FF and "B" come out as five bytes: the marker takes three for the one it
        // replaces.
        if (c < 0) {
            out += kReplacement;
        } else {
            out.append(text.data() + start, static_cast<std::size_t>(i - start));
        }
    }
    return out;
}

}  // namespace engine
