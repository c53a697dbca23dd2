// Lower-casing, culture-aware comparison and case-insensitive search over non-ASCII text.
#include "engine/text/TextCompare.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/text/Culture.h"

namespace engine {
namespace {

// "à" as "a" followed by a combining grave accent.
const std::string kDecomposedA = "a\xCC\x80";

class TextCompareTest : public ::testing::Test {};

TEST_F(TextCompareTest, LowerInvariant) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"CITTÀ", "città"},
        {"Città", "città"},
        {"ÄÖÜ ÉÈ", "äöü éè"},
        {"TITLE", "title"},            // no Turkish dotless i, whatever the culture
        {"İ", "i\xCC\x87"},            // capital dotted I: i and a combining dot
        {"ΟΔΟΣ", "οδος"},              // final sigma
        {"abc 123 ?!", "abc 123 ?!"},  // nothing to change
        {"", ""},
        {"A\xFF", "a\xEF\xBF\xBD"},  // an ill-formed byte reads as U+FFFD
    };
    for (const char* culture : {"en_US", "tr_TR", ""}) {
        Culture::SetCurrent(culture);
        for (const auto& c : cases) EXPECT_EQ(ToLowerInvariant(c.in), c.out) << c.in;
    }
}

TEST_F(TextCompareTest, EqualsIgnoreCaseInTheCurrentCulture) {
    const struct {
        const char* culture;
        std::string a, b;
        bool equal;
    } cases[] = {
        {"it_IT", "Città", "CITTÀ", true},
        {"it_IT", "Città", "città", true},
        {"it_IT", "città", "citt" + kDecomposedA, true},
        {"it_IT", "CITTÀ", "citt" + kDecomposedA, true},
        {"it_IT", "Città", "Citta", false},  // accents count
        {"it_IT", "museo", "musei", false},
        {"en_US", "TITLE", "title", true},
        {"tr_TR", "TITLE", "title", false},  // in Turkish, I is the capital of dotless ı
        {"tr_TR", "TİTLE", "title", true},
        {"", "Straße", "STRASSE", false},
        {"", "", "", true},
    };
    for (const auto& c : cases) {
        Culture::SetCurrent(c.culture);
        EXPECT_EQ(CultureEqualsIgnoreCase(c.a, c.b), c.equal)
            << c.culture << ": " << c.a << " / " << c.b;
    }
}

TEST_F(TextCompareTest, CompareOrdersByTheCurrentCulture) {
    const struct {
        const char* culture;
        std::string a, b;
        int sign;
    } cases[] = {
        {"en_US", "apple", "Banana", -1},  // not byte order, where 'B' < 'a'
        {"en_US", "a", "A", -1},           // case still counts
        {"en_US", "città", "citt" + kDecomposedA, 0},
        {"it_IT", "Città", "Città", 0},
        {"it_IT", "citta", "città", -1},
        {"de_DE", "öl", "zoo", -1},
        {"sv_SE", "öl", "zoo", 1},  // Swedish sorts ö after z
    };
    for (const auto& c : cases) {
        Culture::SetCurrent(c.culture);
        const int result = CultureCompare(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.culture << ": " << c.a << " / " << c.b;
        EXPECT_EQ(CultureCompare(c.b, c.a), -result) << "antisymmetric";
    }
}

TEST_F(TextCompareTest, ContainsIgnoreCaseFindsNonAsciiInAnyCase) {
    const struct {
        std::string text, part;
        bool found;
    } cases[] = {
        {"Città", "città", true},
        {"Città", "CITTÀ", true},
        {"La Città Vecchia", "città", true},
        {"LA CITTÀ VECCHIA", "Città v", true},
        {"Città", "citt" + kDecomposedA, true},
        {"Citt" + kDecomposedA, "CITTÀ", true},
        {"Città", "citta", false},
        {"Citta", "città", false},
        {"Straße", "STRASSE", true},
        {"Museo", "", true},
        {"", "a", false},
        {"abc", "abcd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainsIgnoreCase(c.text, c.part), c.found) << c.text << " / " << c.part;
    }
    EXPECT_EQ(FoldCase("CITTÀ"), FoldCase("città"));
    EXPECT_EQ(FoldCase("citt" + kDecomposedA), "città");
}

}  // namespace
}  // namespace engine
