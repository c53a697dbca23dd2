#pragma once
// The user-interface texts of the current language, looked up by key. One per process,
// all static; it initialises itself at first use.
//
//   label.SetText(vireo::LanguageManager::GetText("button_store_start"));
//   vireo::LanguageManager::onRefresh.Add(this, &MultiLanguageText::Refresh);  // when created
//   vireo::LanguageManager::onRefresh.Remove(this, &MultiLanguageText::Refresh);
//   vireo::LanguageManager::SetLanguage(engine::SystemLanguage::Italian);       // a picker
//
// First use: the configuration comes from the built-in resource "MultilanguageConfig"; the
// language is the one stored under the settings key "MultilanguageLanguage", or else the
// device's (stored then); a language without a table gives English (stored). A stored value
// that names no language is logged and the language chosen as on a first start. Each
// Refresh replaces the table as a whole (empty after a failure, which is logged) and raises
// onRefresh. Main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/text/SystemLanguage.h"
#include "src/localisation/MultilanguageConfiguration.h"

namespace vireo {

class LanguageManager {
public:
    static constexpr std::string_view Version = "1.0";
    static constexpr std::string_view kLanguageSettingsKey = "MultilanguageLanguage";
    static constexpr std::string_view kConfigurationResource = "MultilanguageConfig";

    // Raised after every reload of the table, whether or not it succeeded.
    static engine::Event<> onRefresh;

    // The text of `sKey` in the current language; "" for an unknown key, and "" with the
    // error "language key is empty" for an empty key.
    static std::string GetText(std::string_view sKey);
    static engine::SystemLanguage CurrentLanguage();
    // Switches to `language`, stores it and refreshes, if it has a table; else does nothing.
    static void SetLanguage(engine::SystemLanguage language);
    // Whether the configuration lists `language`.
    static bool HasLanguage(engine::SystemLanguage language);
    // Reloads the current language's table and raises onRefresh.
    static void Refresh();
    static const MultilanguageConfiguration& Config();

    // The device's language: the override if one is set, else the language of the
    // environment's locale (engine::Culture::CurrentLanguage). It is consulted only when
    // nothing is stored yet. Set the override (from --language NAME) before the first use.
    static engine::SystemLanguage DeviceLanguage();
    static void SetDeviceLanguageOverride(std::optional<engine::SystemLanguage> language);

    // Forgets the configuration, table and language, so that the next use initialises
    // again (as at the next start of the program). Subscribers and the override stay.
    static void Reset();
};

}  // namespace vireo
