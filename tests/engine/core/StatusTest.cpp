/*
 * Checks that a Status or a Result keeps the outcome it was built from, in direct use, through a
 * chain of failing calls and when its value is moved out. ParsePositive turns text into a number
 * or an error, and CheckBoth hands its failures on, unchanged for the first argument and with a
 * prefix for the second, so the tests can follow an error text from its source to the caller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Status.h"

namespace engine {
namespace {

Result<int> ParsePositive(const std::string& text) {
    // Must come before std::stoi, which throws when the text holds no number. The tests therefore
    // pass only numbers or empty text.
    if (text.empty()) return Status::Error("empty");
    const int n = std::stoi(text);
    if (n <= 0) return Status::Error("not positive: " + text);
    return n;
}

// Passes a failure on and wraps a success, the way callers chain fallible calls.
Status CheckBoth(const std::string& a, const std::string& b) {
    Result<int> first = ParsePositive(a);
    if (!first) return first.status();
    Result<int> second = ParsePositive(b);
    if (!second) return Status::Error("second: " + second.error());
    return {};
}

TEST(Status, SuccessAndFailureCarryTheirOutcome) {
    const Status ok;
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(static_cast<bool>(ok));
    EXPECT_EQ(ok.error(), "");

    const Status failed = Status::Error("disk full");
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "disk full");
    // An error with no text is still an error.
    EXPECT_FALSE(Status::Error("").ok());
}

TEST(Status, ErrorsPassThroughCallers) {
    struct Case {
        const char* a;
        const char* b;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {"1", "2", true, ""},
        {"", "2", false, "empty"},
        {"-3", "2", false, "not positive: -3"},
        {"1", "0", false, "second: not positive: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "," + c.b);
        const Status s = CheckBoth(c.a, c.b);
        EXPECT_EQ(s.ok(), c.ok);
        EXPECT_EQ(s.error(), c.error);
    }
}

TEST(Result, HoldsAValueOrAnError) {
    Result<int> five = ParsePositive("5");
    ASSERT_TRUE(five);
    EXPECT_EQ(five.value(), 5);
    EXPECT_EQ(*five, 5);
    EXPECT_TRUE(five.status().ok());
    EXPECT_EQ(five.error(), "");

    const Result<int> bad = ParsePositive("");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "empty");
    EXPECT_EQ(bad.status().error(), "empty");
    EXPECT_EQ(bad.value_or(-1), -1);
    EXPECT_EQ(five.value_or(-1), 5);

    // A Result made from a success has no value, so it is a failure.
    const Result<int> empty{Status{}};
    EXPECT_FALSE(empty.ok());
    // A failure made this way still carries a text, so a caller has something to report.
    EXPECT_FALSE(empty.error().empty());
}

TEST(Result, MovesItsValueOut) {
    Result<std::unique_ptr<std::string>> r = std::make_unique<std::string>("bundle");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get()->size(), 6u);
    // The cast to an rvalue lets value() give up the unique_ptr, which cannot be copied. Do not
    // read r after this.
    std::unique_ptr<std::string> taken = std::move(r).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, "bundle");
}

// GoogleTest runs suites whose names end in DeathTest before the others. The statement runs in a
// child process, so the abort does not end the test run.
TEST(ResultDeathTest, ReadingTheValueOfAFailureAborts) {
    const Result<int> bad = ParsePositive("");
    EXPECT_DEATH((void)bad.value(), "");
}

}  // namespace
}  // namespace engine
