#pragma once
// UTF-8 checks for text that comes from files.
//
//   if (!engine::IsValidUtf8(bytes)) bytes = engine::ToValidUtf8(bytes);  // bad bytes: U+FFFD
#include <string>
#include <string_view>

namespace engine {

bool IsValidUtf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD (one per maximal ill-formed
// subpart, as Unicode recommends); valid text comes back unchanged.
std::string ToValidUtf8(std::string_view text);

}  // namespace engine
