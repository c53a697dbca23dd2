/*
 * Holds the language state of the process in one static State and fills it at first use. Public
 * calls reach it through Initialised, which loads the configuration, settles the language and
 * loads its table. Later changes go through MakeCurrent, which stores the choice, and Refresh,
 * which reloads the table and tells subscribers. DeviceLanguage, its override setter and Reset use
 * the state directly and start no initialisation.
 */
#include "src/localisation/LanguageManager.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Culture.h"
#include "src/localisation/LanguageTable.h"

namespace vireo {
namespace {

using engine::SystemLanguage;

struct State {
    bool initialised = false;
    MultilanguageConfiguration config;
    SystemLanguage currentLanguage = SystemLanguage::English;
    LanguageTable m_hDataDictionary;
    std::optional<SystemLanguage> deviceOverride;
};

State& TheState() {
    static State state;
    return state;
}

const std::string kSettingsKey(LanguageManager::kLanguageSettingsKey);

// A failure gives an empty configuration instead of stopping the start: no language is then found,
// and lookups return empty texts.
MultilanguageConfiguration LoadConfiguration() {
    auto asset = engine::Resources::LoadText(LanguageManager::kConfigurationResource);
    if (!asset) {
        engine::Log::Error("Language configuration not loaded: {0}", asset.error());
        return {};
    }
    auto config = MultilanguageConfiguration::Read(asset->text);
    if (!config) {
        engine::Log::Error("Language configuration not loaded: {0}", config.error());
        return {};
    }
    return std::move(config).value();
}

// Stores the language by name, the form Initialise parses at the next start. It does not load the
// table, so a Refresh has to follow.
void MakeCurrent(SystemLanguage language) {
    TheState().currentLanguage = language;
    engine::Settings::SetString(kSettingsKey, std::string(engine::SystemLanguageName(language)));
}

void Initialise() {
    // HasLanguage and Refresh, called below, come back through Initialised as well and would
    // recurse without end if the flag were still false.
    State& s = TheState();
    // Set first: a subscriber of the first refresh that reads a text must not start this again.
    s.initialised = true;
    s.config = LoadConfiguration();
    s.m_hDataDictionary.clear();

    bool chosen = false;
    if (engine::Settings::HasKey(kSettingsKey)) {
        const std::string stored = engine::Settings::GetString(kSettingsKey);
        SystemLanguage language;
        if (engine::ParseSystemLanguage(stored, language)) {
            s.currentLanguage = language;
            chosen = true;
        } else {
            engine::Log::Warning(
                "Stored language \"{0}\" is not a language: choosing from the device language",
                stored);
        }
    }
    if (!chosen) MakeCurrent(LanguageManager::DeviceLanguage());
    // Covers stored and device languages alike: with Italian stored but not configured, English
    // becomes current and replaces Italian in the settings.
    if (!LanguageManager::HasLanguage(s.currentLanguage)) MakeCurrent(SystemLanguage::English);
    LanguageManager::Refresh();
}

State& Initialised() {
    State& s = TheState();
    if (!s.initialised) Initialise();
    return s;
}

// The current language's table, or nullopt after logging why it could not be loaded.
std::optional<LanguageTable> LoadTable(const State& s) {
    const std::string_view name = engine::SystemLanguageName(s.currentLanguage);
    const MultiLanguageInfo* info = s.config.Find(s.currentLanguage);
    if (info == nullptr) {
        engine::Log::Error("No text table for the language {0}", name);
        return std::nullopt;
    }
    auto asset = engine::Resources::LoadText(info->TextSource);
    if (!asset) {
        engine::Log::Error("Text table of {0} not loaded: {1}", name, asset.error());
        return std::nullopt;
    }
    auto table = ReadLanguageTable(asset->text, asset->name);
    if (!table) {
        engine::Log::Error("Text table of {0} not loaded from {1}: {2}", name, info->TextSource,
                           table.error());
        return std::nullopt;
    }
    return std::move(table).value();
}

}  // namespace

engine::Event<> LanguageManager::onRefresh;

// Returns a copy, so the text stays valid after a Refresh replaces the table.
std::string LanguageManager::GetText(std::string_view sKey) {
    const State& s = Initialised();
    if (sKey.empty()) {
        engine::Log::Error("language key is empty");
        return {};
    }
    const auto it = s.m_hDataDictionary.find(sKey);
    return it == s.m_hDataDictionary.end() ? std::string() : it->second;
}

SystemLanguage LanguageManager::CurrentLanguage() {
    return Initialised().currentLanguage;
}

void LanguageManager::SetLanguage(SystemLanguage language) {
    // Must come before MakeCurrent, since a later first initialisation would read the settings and
    // choose the language itself.
    Initialised();
    if (!HasLanguage(language)) return;
    MakeCurrent(language);
    Refresh();
}

bool LanguageManager::HasLanguage(SystemLanguage language) {
    return Initialised().config.Find(language) != nullptr;
}

void LanguageManager::Refresh() {
    State& s = Initialised();
    // Cleared before loading, so a failure leaves no texts of the previous language behind.
    // Subscribers are told either way and then read empty strings.
    s.m_hDataDictionary.clear();
    if (auto table = LoadTable(s)) s.m_hDataDictionary = std::move(*table);
    onRefresh.Raise();
}

const MultilanguageConfiguration& LanguageManager::Config() {
    return Initialised().config;
}

SystemLanguage LanguageManager::DeviceLanguage() {
    // Uses TheState because Initialise calls this while it is still choosing the language.
    const State& s = TheState();
    return s.deviceOverride ? *s.deviceOverride : engine::Culture::CurrentLanguage();
}

void LanguageManager::SetDeviceLanguageOverride(std::optional<SystemLanguage> language) {
    TheState().deviceOverride = language;
}

// The settings store is left alone, so the next use picks up the stored language again. No refresh
// is raised here; subscribers hear of it when that next use initialises.
void LanguageManager::Reset() {
    State& s = TheState();
    s.initialised = false;
    s.config = {};
    s.currentLanguage = SystemLanguage::English;
    s.m_hDataDictionary.clear();
}

}  // namespace vireo
