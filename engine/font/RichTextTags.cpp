/*
 * Recognises a single markup tag at a given position and reports its kind, value and length.
 * ReadRichTextTag cuts out the text between the angle brackets, splits it at the first equals sign
 * and passes the value to ParseTagColor or ParseSize. On false the tag may be partly filled, so
 * its contents count only on true. Pairing opening and closing tags is left to the caller.
 */
#include "engine/font/RichTextTags.h"

#include <array>

namespace engine {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the first name is lowered, so the second must already be in lower case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != b[i]) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    Color color;
};

constexpr std::array<NamedColor, 16> kNamedColors{{
    {"black", {0.f, 0.f, 0.f, 1.f}},
    {"white", {1.f, 1.f, 1.f, 1.f}},
    {"red", {1.f, 0.f, 0.f, 1.f}},
    {"green", {0.f, 0.5f, 0.f, 1.f}},
    {"lime", {0.f, 1.f, 0.f, 1.f}},
    {"blue", {0.f, 0.f, 1.f, 1.f}},
    {"yellow", {1.f, 1.f, 0.f, 1.f}},
    {"cyan", {0.f, 1.f, 1.f, 1.f}},
    {"magenta", {1.f, 0.f, 1.f, 1.f}},
    {"orange", {1.f, 0.647f, 0.f, 1.f}},
    {"purple", {0.5f, 0.f, 0.5f, 1.f}},
    {"brown", {0.647f, 0.165f, 0.165f, 1.f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.f}},
    {"gray", {0.5f, 0.5f, 0.5f, 1.f}},
    {"navy", {0.f, 0.f, 0.5f, 1.f}},
    {"transparent", {0.f, 0.f, 0.f, 0.f}},
}};

bool ParseHexColor(std::string_view hex, Color& color) {
    const std::size_t n = hex.size();
    // Three digits give RGB in short form, six RGB, and eight RGB with alpha; alpha stays 1 for
    // the first two.
    if (n != 3 && n != 6 && n != 8) return false;
    std::array<float, 4> channels{0.f, 0.f, 0.f, 1.f};
    const std::size_t digits = n == 3 ? 1 : 2;
    for (std::size_t c = 0; c * digits < n; ++c) {
        int value = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            const int v = HexDigit(hex[c * digits + d]);
            if (v < 0) return false;
            value = value * 16 + v;
        }
        // Multiplying by 17 repeats a single digit: 8 becomes 136, the same as 88 in hex, and f
        // becomes 255.
        channels[c] = static_cast<float>(digits == 1 ? value * 17 : value) / 255.f;
    }
    color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool ParseSize(std::string_view value, int& size) {
    // At most three digits, so the sum cannot overflow; "007" reads as 7.
    if (value.empty() || value.size() > 3) return false;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Sizes outside 1 to 500 are refused rather than clamped, and the caller's size is left
    // untouched.
    if (n < 1 || n > 500) return false;
    size = n;
    return true;
}

}  // namespace

bool ParseTagColor(std::string_view value, Color& color) {
    if (!value.empty() && value[0] == '#') return ParseHexColor(value.substr(1), color);
    for (const NamedColor& named : kNamedColors) {
        if (SameName(value, named.name)) {
            color = named.color;
            return true;
        }
    }
    return false;
}

bool ReadRichTextTag(std::string_view text, std::size_t at, RichTextTag& tag) {
    if (at >= text.size() || text[at] != '<') return false;
    const std::size_t close = text.find('>', at + 1);
    if (close == std::string_view::npos) return false;
    std::string_view inner = text.substr(at + 1, close - at - 1);
    tag = RichTextTag{};
    tag.length = close - at + 1;
    if (!inner.empty() && inner[0] == '#') {  // <#RRGGBB>
        tag.kind = RichTextTag::Kind::Color;
        return ParseHexColor(inner.substr(1), tag.color);
    }
    if (!inner.empty() && inner[0] == '/') {
        tag.closing = true;
        inner.remove_prefix(1);
    }
    const std::size_t equals = inner.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole text as the
    // name. Spaces are not trimmed, so "< b>" is no tag.
    const std::string_view name = inner.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? inner.substr(equals + 1) : std::string_view();
    if (SameName(name, "b") || SameName(name, "i")) {
        tag.kind = SameName(name, "b") ? RichTextTag::Kind::Bold : RichTextTag::Kind::Italic;
        return !hasValue;
    }
    if (SameName(name, "color")) {
        tag.kind = RichTextTag::Kind::Color;
        // A closing tag must carry no value. An opening one without a value passes an empty
        // string, which ParseTagColor refuses, as ParseSize does below.
        return tag.closing ? !hasValue : ParseTagColor(value, tag.color);
    }
    if (SameName(name, "size")) {
        tag.kind = RichTextTag::Kind::Size;
        return tag.closing ? !hasValue : ParseSize(value, tag.size);
    }
    return false;
}

}  // namespace engine
