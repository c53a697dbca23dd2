/*
 * Converts between sixteen bytes and their hexadecimal text, two digits to a byte with the high
 * half first, so parsing and printing undo each other except that letters come out lowercase.
 */
#include "engine/net/Hash128.h"

namespace engine {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Hash128> Hash128::Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    Hash128 h;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The digits 'A' and '7' give 10 * 16 + 7 = 167, the byte 0xA7.
        h.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return h;
}

std::string Hash128::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

}  // namespace engine
