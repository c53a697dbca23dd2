// The current culture: the environment's locale by precedence, or one set explicitly.
#include "engine/text/Culture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"

namespace engine {
namespace {

// Checks how the current locale name is picked from LC_ALL, LC_MESSAGES and LANG, and how an
// explicit choice takes its place. The tests change the variables through a ScopedEnvironment,
// where an empty optional becomes a null pointer, and then ask Culture for its answers. The chosen
// culture is shared state behind static calls: the first test needs no explicit culture in force,
// and the second ends on UseDevice.
const char* Value(const std::optional<std::string>& value) {
    return value ? value->c_str() : nullptr;
}

TEST(CultureTest, DeviceLocaleFollowsTheEnvironmentsPrecedence) {
    vireo::test::ScopedEnvironment env;
    const struct {
        std::optional<std::string> all, messages, lang;
        std::string expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE"},
        {std::nullopt, "fr_FR.UTF-8", "it_IT.UTF-8", "fr_FR"},
        {"", "", "it_IT.UTF-8@euro", "it_IT"},
        {std::nullopt, std::nullopt, "pt-BR", "pt_BR"},
        {std::nullopt, std::nullopt, "C.UTF-8", ""},
        {"POSIX", std::nullopt, "it_IT", ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    // All three variables are set on each pass, so no value is left from the row before. Empty
    // ones are passed over, but "POSIX" in LC_ALL still outranks "it_IT" in LANG and gives an
    // empty name.
    for (const auto& c : cases) {
        env.Set("LC_ALL", Value(c.all));
        env.Set("LC_MESSAGES", Value(c.messages));
        env.Set("LANG", Value(c.lang));
        EXPECT_EQ(Culture::Device(), c.expected);
        EXPECT_EQ(Culture::Current(), c.expected);
    }
}

TEST(CultureTest, SetCurrentOverridesTheDeviceUntilUseDevice) {
    vireo::test::ScopedEnvironment env;
    // Both outrank LANG, so they are cleared to let LANG decide.
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", "en_US.UTF-8");
    Culture::SetCurrent("it_IT.UTF-8");
    EXPECT_EQ(Culture::Current(), "it_IT");
    EXPECT_EQ(Culture::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(Culture::Device(), "en_US");
    Culture::UseDevice();
    EXPECT_EQ(Culture::Current(), "en_US");
    EXPECT_EQ(Culture::CurrentLanguage(), SystemLanguage::English);
}

}  // namespace
}  // namespace engine
