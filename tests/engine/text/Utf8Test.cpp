// Ill-formed UTF-8 becomes U+FFFD; well-formed text is left alone.
#include "engine/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Test, IllFormedSequencesBecomeReplacementCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Città", "Città"},
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},         // four-byte character
        {std::string("a\xFF") + "b", "a" + kFffd + "b"},  // never a UTF-8 byte
        {"\xC3", kFffd},                                  // cut short at the end
        {std::string("\xE2\x82") + "x", kFffd + "x"},     // cut short before ASCII
        {"\xC0\xAF", kFffd + kFffd},                      // overlong
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},          // a surrogate
        {"\x80\x80", kFffd + kFffd},                      // stray continuation bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToValidUtf8(c.in), c.out);
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out);
    }
}

}  // namespace
}  // namespace engine
