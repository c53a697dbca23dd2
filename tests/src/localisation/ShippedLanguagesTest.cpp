// The language data shipped in resources/: every language listed loads, the tables hold
// the same keys with real texts, and every fixed key the application looks up is there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Culture.h"
#include "src/localisation/LanguageManager.h"
#include "src/localisation/LanguageTable.h"

namespace vireo {
namespace {

using engine::SystemLanguage;

// The fixed keys the application asks for.
const char* const kKeysInUse[] = {
    "button_store_start",
    "message_downloadManifest",
    "message_DownloadingMenuTextures",
    "message_DownloadingModels",
    "message_private_category",
    "message_private_wrongpass",
    "message_clearcachewarning",
    "message_gpsuserdisabled",
    "message_printtracker",
    "message_imagesavedtogallery",
    "message_trackersavedtogallery",
    "message_videoToGallery",
    "extinguisher_correct",
    "extinguisher_wrong",
};

// Failures are recorded with EXPECT because the fatal ASSERT macros need a function returning
// void. The caller gets an empty table instead and carries on, so its key checks fail as well.
LanguageTable LoadShipped(const MultiLanguageInfo& info) {
    const auto asset = engine::Resources::LoadText(info.TextSource);
    EXPECT_TRUE(asset) << asset.error();
    if (!asset) return {};
    auto table = ReadLanguageTable(asset->text, asset->name);
    EXPECT_TRUE(table) << info.TextSource << ": " << table.error();
    return std::move(table).value_or(LanguageTable{});
}

TEST(ShippedLanguagesTest, EnglishAndItalianHoldEveryKeyInUse) {
    const auto asset = engine::Resources::LoadText(LanguageManager::kConfigurationResource);
    ASSERT_TRUE(asset) << asset.error();
    // Capturing starts just before the configuration is read, so the check on the records covers
    // the parsing and not the loading of the resource.
    engine::LogCapture log;
    const auto config = MultilanguageConfiguration::Read(asset->text);
    ASSERT_TRUE(config) << config.error();
    EXPECT_TRUE(log.Records().empty());
    // These two are fatal because the pointers are dereferenced right below.
    ASSERT_NE(config->Find(SystemLanguage::English), nullptr);
    ASSERT_NE(config->Find(SystemLanguage::Italian), nullptr);

    const LanguageTable english = LoadShipped(*config->Find(SystemLanguage::English));
    const LanguageTable italian = LoadShipped(*config->Find(SystemLanguage::Italian));
    // Each missing key is reported by name and the loop goes on, so a single run shows every gap
    // in both tables.
    for (const char* key : kKeysInUse) {
        EXPECT_TRUE(english.contains(key)) << key;
        EXPECT_TRUE(italian.contains(key)) << key;
    }
    // English and Italian come round again here, so each listed language passes the same text
    // checks.
    for (const MultiLanguageInfo& info : config->SupportedLanguages) {
        const LanguageTable table = LoadShipped(info);
        std::set<std::string> keys, englishKeys;
        for (const auto& [key, text] : table) {
            keys.insert(key);
            EXPECT_FALSE(text.empty()) << info.TextSource << " " << key;
            // Line breaks, tabs and angle brackets would be signs of layout or markup left inside
            // a text.
            EXPECT_EQ(text.find_first_of("\n\t<>"), std::string::npos)
                << info.TextSource << " " << key;
        }
        for (const auto& entry : english) englishKeys.insert(entry.first);
        // Comparing whole sets catches both a key the language lacks and one that English doesn't
        // have.
        EXPECT_EQ(keys, englishKeys) << info.TextSource << " has the same keys as English";
    }
    // Places keep their own names, and a few words are the same in both languages.
    const std::set<std::string> sameInBoth = {"button_home", "button_info"};
    // An Italian text equal to the English one counts as untranslated, except for item names and
    // the two listed buttons. The lookup relies on English having the key, which the set
    // comparison above has checked.
    for (const auto& [key, text] : italian) {
        if (key.starts_with("itemName_") || sameInBoth.contains(key)) continue;
        EXPECT_NE(text, english.at(key)) << key << " is translated";
    }
}

TEST(ShippedLanguagesTest, ItalianDeviceGetsItalianTexts) {
    // The language is chosen through the culture here, with no device override, and Reset makes
    // the manager choose again.
    engine::Culture::SetCurrent("it_IT.UTF-8");
    LanguageManager::Reset();
    engine::LogCapture log;
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(LanguageManager::GetText("button_store_start"), "Avvia");
    EXPECT_EQ(LanguageManager::GetText("message_private_wrongpass"), "Password errata. Riprova.");
    LanguageManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(LanguageManager::GetText("button_store_start"), "Start");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

}  // namespace
}  // namespace vireo
