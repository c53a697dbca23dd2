#pragma once
// A 128-bit version token, written as 32 hexadecimal digits (the manifest's `Hash`).
//
//   auto version = engine::Hash128::Parse("0123456789abcdef0123456789ABCDEF");
//   if (!version) return Fail(engine::web_error::kBadVersion);
//   std::string name = version->ToString();          // 32 lowercase digits
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
    std::array<std::uint8_t, 16> bytes{};

    // Exactly 32 hexadecimal digits, in either case; nothing else (no spaces, no prefix).
    static std::optional<Hash128> Parse(std::string_view text);
    std::string ToString() const;

    auto operator<=>(const Hash128&) const = default;
};

}  // namespace engine
