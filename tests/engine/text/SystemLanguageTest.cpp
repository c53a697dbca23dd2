// Language names as settings store them, and the language of a locale name.
#include "engine/text/SystemLanguage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace engine {
namespace {

// Checks the two ways to reach a SystemLanguage: from its stored name, which must match exactly,
// and from a locale name, which is read loosely. Names and languages must map one to one, so that
// a stored name reads back as the language that wrote it. Values outside the enumeration and
// locales that name no known language come out as Unknown.
TEST(SystemLanguageTest, EveryNameReadsBackAsItsLanguage) {
    std::set<std::string_view> names;
    for (SystemLanguage language : AllSystemLanguages()) {
        const std::string_view name = SystemLanguageName(language);
        EXPECT_TRUE(names.insert(name).second) << "two languages named " << name;
        SystemLanguage parsed = SystemLanguage::Unknown;
        // Stops the test on failure, since the comparison after it would mean nothing.
        ASSERT_TRUE(ParseSystemLanguage(name, parsed)) << name;
        EXPECT_EQ(parsed, language);
    }
    for (std::string_view common : {"English", "Italian", "German", "French", "Spanish"}) {
        EXPECT_TRUE(names.contains(common)) << common;
    }
}

TEST(SystemLanguageTest, OnlyExactNamesParse) {
    for (std::string_view wrong :
         {"", "english", "ENGLISH", " English", "English ", "12", "en", "Klingon"}) {
        // German is a marker that none of the wrong names spells, so a failed parse that wrote to
        // its output would show.
        SystemLanguage language = SystemLanguage::German;
        EXPECT_FALSE(ParseSystemLanguage(wrong, language)) << '"' << wrong << '"';
        EXPECT_EQ(language, SystemLanguage::German) << "left untouched";
    }
}

TEST(SystemLanguageTest, NumberWithoutValueIsNamedUnknown) {
    // One value lies below the range and one above it, so the name lookup has to check both ends.
    EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(-1)), "Unknown");
    EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(1000)), "Unknown");
}

TEST(SystemLanguageTest, LanguageOfLocale) {
    const struct {
        std::string_view locale;
        SystemLanguage language;
    } cases[] = {
        {"it_IT.UTF-8", SystemLanguage::Italian},
        {"it_CH", SystemLanguage::Italian},
        {"it", SystemLanguage::Italian},
        {"en_US.UTF-8", SystemLanguage::English},
        {"en-GB", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"fr_FR.ISO-8859-1", SystemLanguage::French},
        {"es_ES.utf8", SystemLanguage::Spanish},
        {"pt_BR", SystemLanguage::Portuguese},
        {"nb_NO.UTF-8", SystemLanguage::Norwegian},
        {"iw_IL", SystemLanguage::Hebrew},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
        {"zh_Hans_HK", SystemLanguage::ChineseSimplified},
        {"IT_it", SystemLanguage::Italian},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"tlh_XX", SystemLanguage::Unknown},
        {"_IT", SystemLanguage::Unknown},
    };
    // The region is ignored for Italian, so "it_CH" is Italian, but it decides between the Chinese
    // scripts when no script is given: "zh_TW" is traditional. A script outranks it, so the two HK
    // rows differ. Older or narrower codes such as "iw" and "nb" are mapped too, and "_IT" has no
    // language part to read.
    for (const auto& c : cases) {
        EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language) << c.locale;
    }
}

}  // namespace
}  // namespace engine
