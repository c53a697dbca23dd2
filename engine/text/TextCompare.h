#pragma once
// Culture-aware text comparison for search and sorting. Texts are UTF-8; invalid bytes count
// as U+FFFD.
//
//   engine::ToLowerInvariant("CITTÀ");                        // "città"
//   engine::CultureCompare(a, b) < 0;                         // a sorts before b
//   engine::CultureEqualsIgnoreCase("Città", "CITTÀ");        // true
//   engine::ContainsIgnoreCase("La Città Vecchia", "città");  // true
//
// "The current culture" is engine::Culture::Current().
#include <string>
#include <string_view>

namespace engine {

// Lower-cases with the invariant culture's rules (full Unicode case mapping, no language
// specials such as Turkish dotless i).
std::string ToLowerInvariant(std::string_view text);

// Orders two texts by the current culture's collation: negative, 0 or positive. Canonically
// equivalent texts (a precomposed "à" and "a" with a combining grave) compare equal.
int CultureCompare(std::string_view a, std::string_view b);

// Equal in the current culture when differences of letter case are ignored; accents still
// count ("Città" equals "CITTÀ" but not "Citta").
bool CultureEqualsIgnoreCase(std::string_view a, std::string_view b);

// The text with its case folded and in composed form, for comparisons that ignore case:
// two texts that differ only in case (or composition) give the same bytes.
std::string FoldCase(std::string_view text);

// Whether `part` occurs in `text` when case is ignored (FoldCase of both); an empty `part`
// is found in every text.
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

}  // namespace engine
