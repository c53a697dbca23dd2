// The current culture: the environment's locale by precedence, or one set explicitly.
#include "engine/text/Culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace engine {
namespace {

// Sets the three locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) Put(name.c_str(), value);
    }
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    void Set(std::optional<std::string> all, std::optional<std::string> messages,
             std::optional<std::string> lang) {
        Put("LC_ALL", all);
        Put("LC_MESSAGES", messages);
        Put("LANG", lang);
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(CultureTest, DeviceLocaleFollowsTheEnvironmentsPrecedence) {
    LocaleEnvironment env;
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
    for (const auto& c : cases) {
        env.Set(c.all, c.messages, c.lang);
        EXPECT_EQ(Culture::Device(), c.expected);
        EXPECT_EQ(Culture::Current(), c.expected);
    }
}

TEST(CultureTest, SetCurrentOverridesTheDeviceUntilUseDevice) {
    LocaleEnvironment env;
    env.Set(std::nullopt, std::nullopt, "en_US.UTF-8");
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
