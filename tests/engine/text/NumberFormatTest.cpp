// The application's number formats in several cultures, with rounding of halves.
#include "engine/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/text/Culture.h"

namespace engine {
namespace {

// Checks the text FormatNumber gives for a value, a format string and the current culture. The
// culture is not an argument but shared state, so each test calls Culture::SetCurrent before it
// formats. The table covers separators, grouping, decimals and rounding; the other tests cover the
// overload that takes decimals and grouping directly, and values that are not finite.
class NumberFormatTest : public ::testing::Test {};

TEST_F(NumberFormatTest, FormatsInTheCurrentCulture) {
    const struct {
        const char* culture;
        double value;
        const char* format;
        std::string text;
    } cases[] = {
        {"en_US", 1.5, "N2", "1.50"},
        {"en_US", 1234567.891, "N2", "1,234,567.89"},
        {"en_US", 50.0, "N1", "50.0"},
        {"en_US", 1234.56, "N1", "1,234.6"},
        {"en_US", 12.345, "0.0", "12.3"},
        {"en_US", 1234.56, "0.0", "1234.6"},  // no group separators
        {"en_US", 1234.5, "0", "1235"},
        {"en_US", 0.4, "0", "0"},
        {"en_US", 0.1234567, "0.0000", "0.1235"},
        {"en_US", 1234.5, "N", "1,234.50"},
        {"en_US", 1234.5, "F1", "1234.5"},
        {"en_US", -1234.5, "N2", "-1,234.50"},
        {"it_IT", 1234.5, "N2", "1.234,50"},
        {"it_IT", 50.0, "N1", "50,0"},
        {"it_IT", 3.25, "0.0", "3,3"},
        {"it_IT", 1234.0, "0", "1234"},
        {"de_DE", 1572864.0 / 1048576.0, "N2", "1,50"},
        {"es_ES", 1234.5, "N2", "1.234,50"},  // grouped even with four digits
        {"", 1234.5, "N2", "1,234.50"},       // invariant culture
        {"", 2.5, "0", "3"},                  // halves round away from zero
        {"", -2.5, "0", "-3"},
        {"", 0.125, "N2", "0.13"},
        {"", 1234.5, "G", "1234.5"},  // anything else: the shortest exact text
        {"", 0.1, "X9", "0.1"},
    };
    // The halves in the table, such as 2.5, 3.25 and 0.125, are exact in binary, so the rounding
    // rule alone decides them: rounding to even would turn 2.5 into "2" and 0.125 into "0.12".
    for (const auto& c : cases) {
        Culture::SetCurrent(c.culture);
        EXPECT_EQ(FormatNumber(c.value, c.format), c.text)
            << c.culture << " " << c.value << " " << c.format;
    }
}

TEST_F(NumberFormatTest, SpelledOutFormatMatchesTheFormatString) {
    Culture::SetCurrent("it_IT");
    // The last argument turns grouping on, as "N2" does; without it the result matches "0.0",
    // which has no group separators.
    EXPECT_EQ(FormatNumber(9876.543, 2, true), FormatNumber(9876.543, "N2"));
    EXPECT_EQ(FormatNumber(9876.543, 1, false), FormatNumber(9876.543, "0.0"));
    EXPECT_EQ(FormatNumber(9876.543, -3, false), "9877");  // clamped to 0 decimals
}

TEST_F(NumberFormatTest, NonFiniteValuesDoNotFail) {
    Culture::SetCurrent("en_US");
    // These texts carry no decimals or separators, whichever format is asked for.
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "N2"), "NaN");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "0"), "∞");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), "N1"), "-∞");
}

}  // namespace
}  // namespace engine
