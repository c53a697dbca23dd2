// The language manager: first-start choice, the stored language across starts, recovery
// from a stored value that is no language, refresh outcomes and the notification, look-ups.
#include "src/localisation/LanguageManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Culture.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Settings;
using engine::SystemLanguage;

const std::string kKey(LanguageManager::kLanguageSettingsKey);

// Only these two languages have a table. The tests use German and French as valid languages that
// lack one.
const char* kEnglishAndItalian = R"(<MultilanguageConfiguration><SupportedLanguages>
  <MultiLanguageInfo Language="English" TextSource="Languages/English"/>
  <MultiLanguageInfo Language="Italian" TextSource="Languages/Italian"/>
</SupportedLanguages></MultilanguageConfiguration>)";

class LanguageManagerTest : public ::testing::Test {
protected:
    // Nothing here makes the manager choose a language. It does so on its first look-up, so a test
    // can still change the culture, the settings or the files before that.
    LanguageManagerTest() {
        engine::Resources::SetRoot(dir_.Path() / "resources");
        engine::Culture::SetCurrent("en_US");
        WriteResource("MultilanguageConfig.xml", kEnglishAndItalian);
        WriteResource("Languages/English.xml",
                      "<English><hello>Hello</hello><city>City</city></English>");
        WriteResource("Languages/Italian.xml",
                      "<Italian><hello>Ciao</hello><city>Città</city></Italian>");
        refreshListener_ = LanguageManager::onRefresh.Add([this] { ++refreshes_; });
    }
    // The listener holds a pointer to this fixture, while onRefresh is static and outlives it.
    // Left in place, it would be called on a destroyed object in a later test.
    ~LanguageManagerTest() override { LanguageManager::onRefresh.Remove(refreshListener_); }

    // Writing a name again replaces the earlier file, which lets a test change a table between two
    // loads. The temporary stream closes the file before the function returns.
    void WriteResource(const std::string& name, const std::string& text) {
        const fs::path file = dir_.Path() / "resources" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    vireo::test::TempDir dir_;
    engine::LogCapture log_;
    // Counts the notifications since the fixture was built or since a test last set it to 0.
    int refreshes_ = 0;
    engine::ListenerId refreshListener_ = 0;
};

TEST_F(LanguageManagerTest, FirstStartOnDeviceWithoutTableGivesEnglishAndStoresIt) {
    engine::Culture::SetCurrent("de_DE.UTF-8");
    // This first look-up chooses the language, stores it and loads the table. The later calls
    // reuse that result, so the refresh count stays at 1.
    EXPECT_EQ(LanguageManager::GetText("hello"), "Hello");
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(Settings::GetString(kKey), "English");
    EXPECT_EQ(refreshes_, 1);
    EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(LanguageManagerTest, ItalianDeviceKeepsItalianAfterTheDeviceSwitchesToEnglish) {
    const fs::path file = dir_.Path() / "settings.db";
    auto opened = engine::SettingsStore::Open(file);
    ASSERT_TRUE(opened) << opened.error();
    auto store = std::move(opened).value();
    // Settings gets a plain pointer and the test keeps ownership, so the store must be detached
    // before it is destroyed.
    Settings::Use(store.get());
    engine::Culture::SetCurrent("it_IT.UTF-8");
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(LanguageManager::GetText("city"), "Città");
    EXPECT_EQ(Settings::GetString(kKey), "Italian");
    // The choice has to reach the file here, because the second half of the test reads it back
    // through a new store.
    ASSERT_TRUE(Settings::Save());

    // The next start of the program, on a device now set to English.
    Settings::Use(nullptr);
    // The first store is closed before the same file is opened again, so two stores never hold it
    // at once.
    store.reset();
    // Without this the manager would still have Italian in memory, and the checks below would pass
    // without reading the stored value.
    LanguageManager::Reset();
    engine::Culture::SetCurrent("en_US.UTF-8");
    opened = engine::SettingsStore::Open(file);
    ASSERT_TRUE(opened) << opened.error();
    store = std::move(opened).value();
    Settings::Use(store.get());
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(LanguageManager::GetText("hello"), "Ciao");
    Settings::Use(nullptr);  // before the store goes
}

TEST_F(LanguageManagerTest, StoredChoiceWinsOverTheDevice) {
    // In the last row German is a real language without a table. The result is English and not the
    // Italian of the device, and English also replaces the stored value.
    const struct {
        std::string stored;
        const char* device;
        SystemLanguage language;
        std::string storedAfter;
    } cases[] = {
        {"English", "it_IT", SystemLanguage::English, "English"},
        {"Italian", "en_US", SystemLanguage::Italian, "Italian"},
        {"German", "it_IT", SystemLanguage::English, "English"},  // no German table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Settings::SetString(kKey, c.stored);
        engine::Culture::SetCurrent(c.device);
        // The reset comes after the setting and the culture are in place, and the look-up on the
        // next line then chooses again from both.
        LanguageManager::Reset();
        EXPECT_EQ(LanguageManager::CurrentLanguage(), c.language);
        EXPECT_EQ(Settings::GetString(kKey), c.storedAfter);
    }
}

TEST_F(LanguageManagerTest, StoredValueThatIsNoLanguageIsChosenAgainAsOnAFirstStart) {
    // Unlike a stored German, which is a language, these values are ignored and the device
    // decides. Names must match exactly, so "italian" in lower case fails too. A French or "C"
    // device has no table to offer and ends at English.
    const struct {
        std::string stored;
        const char* device;
        SystemLanguage language;
    } cases[] = {
        {"Klingon", "it_IT", SystemLanguage::Italian},
        {"italian", "it_IT", SystemLanguage::Italian},
        {"25", "it_IT", SystemLanguage::Italian},
        {"", "fr_FR", SystemLanguage::English},
        {"Elvish", "C", SystemLanguage::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Cleared in each round, so a warning from an earlier row cannot satisfy the check below.
        log_.Clear();
        Settings::SetString(kKey, c.stored);
        engine::Culture::SetCurrent(c.device);
        LanguageManager::Reset();
        EXPECT_EQ(LanguageManager::CurrentLanguage(), c.language);
        // The chosen name overwrites the unusable value in the settings.
        EXPECT_EQ(Settings::GetString(kKey), engine::SystemLanguageName(c.language));
        EXPECT_TRUE(log_.Contains(LogLevel::Warning, "\"" + c.stored + "\" is not a language"));
    }
    // A value stored as a number is no language name either.
    Settings::SetInt(kKey, 25);
    engine::Culture::SetCurrent("it_IT");
    LanguageManager::Reset();
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(Settings::GetString(kKey), "Italian");
}

TEST_F(LanguageManagerTest, DeviceLanguageOverrideStandsInForTheEnvironment) {
    // The fixture set the culture to en_US, so Italian can only come from the override.
    LanguageManager::SetDeviceLanguageOverride(SystemLanguage::Italian);
    EXPECT_EQ(LanguageManager::DeviceLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(Settings::GetString(kKey), "Italian");

    // Removing the override makes DeviceLanguage follow the culture again, which is still en_US.
    LanguageManager::SetDeviceLanguageOverride(std::nullopt);
    EXPECT_EQ(LanguageManager::DeviceLanguage(), SystemLanguage::English);
}

TEST_F(LanguageManagerTest, RefreshOutcomes) {
    // A table is loaded whole or not at all: one duplicate key also loses "hello", which is
    // unique. A root with another name gives no texts either, but is not logged as an error.
    const struct {
        const char* what;
        const char* italianTable;  // nullptr: no file
        std::string city;          // the text of "city" afterwards
        const char* error;         // expected in the error log, or nullptr for none
    } cases[] = {
        {"markup inside an entry is dropped",
         "<Italian><city>La <b>Città</b> <i>vecchia</i></city></Italian>", "La Città vecchia",
         nullptr},
        {"a duplicate key empties the whole table",
         "<Italian><city>Città</city><hello>Ciao</hello><city>Paese</city></Italian>", "",
         "duplicate key city"},
        {"malformed XML", "<Italian><city>Città</Italian>", "", "malformed XML"},
        {"a missing table", nullptr, "", "Languages/Italian"},
        {"a root not named after the asset", "<Italiano><city>Città</city></Italiano>", "",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir_.Path() / "resources" / "Languages" / "Italian.xml";
        // The old file goes first, so the row without a table does not find the one left by the
        // row before.
        fs::remove(file);
        if (c.italianTable) WriteResource("Languages/Italian.xml", c.italianTable);
        // Needed in every round, because the switch to English at the end of the loop changes the
        // stored language.
        Settings::SetString(kKey, "Italian");
        LanguageManager::Reset();
        // Log and counter are cleared after the reset and before the first look-up, so they record
        // just the load which that look-up starts.
        log_.Clear();
        refreshes_ = 0;

        EXPECT_EQ(LanguageManager::GetText("city"), c.city);
        EXPECT_EQ(refreshes_, 1) << "the notification is raised whatever the outcome";
        if (c.error) {
            EXPECT_TRUE(log_.Contains(LogLevel::Error, c.error));
            EXPECT_EQ(LanguageManager::GetText("hello"), "");
        } else {
            EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
        }
        // A table that fails to load does not change the choice. The manager stays on Italian and
        // does not fall back to English.
        EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);

        // Another language loads in full after a failure.
        LanguageManager::SetLanguage(SystemLanguage::English);
        EXPECT_EQ(LanguageManager::GetText("city"), "City");
    }
}

TEST_F(LanguageManagerTest, SetLanguageSwitchesOnlyToLanguagesWithATable) {
    // This look-up also does the first load, so its notification is over before the counter is set
    // to 0 below.
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
    EXPECT_TRUE(LanguageManager::HasLanguage(SystemLanguage::Italian));
    EXPECT_FALSE(LanguageManager::HasLanguage(SystemLanguage::German));
    refreshes_ = 0;

    // A request for a language without a table changes nothing: the current language and the
    // stored value stay, and no notification is raised.
    LanguageManager::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(Settings::GetString(kKey), "English");
    EXPECT_EQ(refreshes_, 0);

    LanguageManager::SetLanguage(SystemLanguage::Italian);
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(Settings::GetString(kKey), "Italian");
    EXPECT_EQ(LanguageManager::GetText("hello"), "Ciao");
    EXPECT_EQ(refreshes_, 1);

    // An explicit refresh notifies again although the language is the same.
    LanguageManager::Refresh();
    EXPECT_EQ(refreshes_, 2);
    EXPECT_EQ(LanguageManager::GetText("hello"), "Ciao");
}

TEST_F(LanguageManagerTest, EmptyKeyIsAnErrorAndUnknownKeyIsSilent) {
    // The first load happens here, before the log is cleared, so the log checked below holds only
    // what the look-ups write.
    EXPECT_EQ(LanguageManager::GetText("hello"), "Hello");
    log_.Clear();
    EXPECT_EQ(LanguageManager::GetText("no_such_key"), "");
    EXPECT_EQ(LanguageManager::GetText("Hello"), "") << "keys are case-sensitive";
    // An unknown key leaves no record at any level, so a caller notices it only by the result.
    EXPECT_TRUE(log_.Records().empty());
    EXPECT_EQ(LanguageManager::GetText(""), "");
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "language key is empty"));
}

TEST_F(LanguageManagerTest, SubscriberOfTheFirstRefreshReadsTheNewTable) {
    std::string seen;
    // The listener calls back into the manager during the notification of the first load. The new
    // table must be in place by then, and the nested look-up must not start a second load, which
    // would raise the count to 2.
    const auto id =
        LanguageManager::onRefresh.Add([&] { seen = LanguageManager::GetText("city"); });
    engine::Culture::SetCurrent("it_IT");
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(seen, "Città");
    EXPECT_EQ(refreshes_, 1);
    // The lambda refers to a local string, so it must be removed before the test returns.
    LanguageManager::onRefresh.Remove(id);
}

TEST_F(LanguageManagerTest, ConfigurationProblems) {
    // Unknown languages and entries without a source are left out; the first entry of a
    // language is the one used.
    WriteResource("MultilanguageConfig.xml", R"(<MultilanguageConfiguration><SupportedLanguages>
  <MultiLanguageInfo Language="Klingon" TextSource="Languages/English"/>
  <MultiLanguageInfo Language="German"/>
  <MultiLanguageInfo Language="Italian" TextSource="Languages/Italian"/>
  <MultiLanguageInfo Language="Italian" TextSource="Languages/English"/>
</SupportedLanguages></MultilanguageConfiguration>)");
    // The device is set and the configuration rewritten before the first look-up, which reads
    // both.
    engine::Culture::SetCurrent("it_IT");
    // The second Italian entry points to the English table, so "Ciao" proves that the first one is
    // used.
    EXPECT_EQ(LanguageManager::GetText("hello"), "Ciao");
    // Of the four entries, Klingon and German are dropped. Both Italian ones stay in the list, so
    // it counts entries and not distinct languages.
    EXPECT_EQ(LanguageManager::Config().SupportedLanguages.size(), 2u);
    EXPECT_FALSE(LanguageManager::HasLanguage(SystemLanguage::German));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "\"Klingon\" is not a language"));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "German has no text source"));

    // Without a configuration nothing has a table: English, stored, and empty texts.
    for (const char* config : {"", "<Other/>", "<MultilanguageConfiguration>"}) {
        SCOPED_TRACE(config);
        WriteResource("MultilanguageConfig.xml", config);
        // Removes the Italian stored by the part above, so each round chooses as on a first start.
        // The device is still Italian, yet English results because no language has a table.
        Settings::DeleteAll();
        LanguageManager::Reset();
        log_.Clear();
        refreshes_ = 0;
        EXPECT_EQ(LanguageManager::GetText("hello"), "");
        EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
        EXPECT_EQ(Settings::GetString(kKey), "English");
        EXPECT_TRUE(log_.Contains(LogLevel::Error, "Language configuration not loaded"));
        EXPECT_TRUE(log_.Contains(LogLevel::Error, "No text table for the language English"));
        // Listeners are notified even when there is neither a configuration nor a table.
        EXPECT_EQ(refreshes_, 1);
    }
}

}  // namespace
}  // namespace vireo
