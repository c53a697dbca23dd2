#pragma once
// Numbers as the application shows them, with the separators of the current culture.
//
//   engine::FormatNumber(1234.5, "N2");    // "1,234.50" in English, "1.234,50" in Italian
//   engine::FormatNumber(50.0, "N1");      // "50.0"
//   engine::FormatNumber(12.345, "0.0");   // "12.3"
//   engine::FormatNumber(1234.6, "0");     // "1235"
//
// Formats: "N" or "N<d>" (group separators, d decimals, 2 when left out), "F" or "F<d>"
// (no group separators), and the patterns "0" and "0." followed by zeros (as many decimals
// as zeros, no group separators); d is 0 to 15. Halves round away from zero. Any other
// format gives the shortest text that reads back as the same number, without grouping.
// "The current culture" is engine::Culture::Current().
#include <string>
#include <string_view>

namespace engine {

std::string FormatNumber(double value, std::string_view format);

// The same with the number format spelled out.
std::string FormatNumber(double value, int decimals, bool groupSeparators);

}  // namespace engine
