/*
 * Holds the selected content language code and announces it through languageChanged. Awake
 * publishes the picker as Instance and turns the language manager's current language into a first
 * selection; the Set methods make later ones. The languages other than English pass through
 * Select, which falls back to English when the language has no sprite.
 */
#include "src/localisation/LanguageSelection.h"

#include "engine/core/Describe.h"
#include "src/localisation/LanguageManager.h"

namespace vireo {

engine::Ref<LanguageSelection> LanguageSelection::Instance;

void LanguageSelection::Awake() {
    // Set before the first selection, so a listener called by that selection already finds this
    // picker in Instance.
    Instance = this;
    switch (LanguageManager::CurrentLanguage()) {
        case engine::SystemLanguage::French:
            SetFrench();
            break;
        case engine::SystemLanguage::German:
            SetGerman();
            break;
        case engine::SystemLanguage::Italian:
            SetItalian();
            break;
        case engine::SystemLanguage::Spanish:
            SetSpanish();
            break;
        // System languages without a case above, such as Unknown, start on English.
        default:
            SetEnglish();
            break;
    }
}

// The sprite is tested for presence alone. With italianSprite null, SetItalian stores and raises
// "EN", so listeners hear the fallback and not the request.
void LanguageSelection::Select(const std::shared_ptr<engine::Texture>& offered, const char* code) {
    if (!offered) {
        SetEnglish();
        return;
    }
    CurrentSelectedLanguage = code;
    // Raised after the code is stored, so a listener that reads CurrentSelectedLanguage sees the
    // new one. Selecting the same code again raises the event again.
    languageChanged.Raise(CurrentSelectedLanguage);
}

void LanguageSelection::SetEnglish() {
    CurrentSelectedLanguage = "EN";
    languageChanged.Raise(CurrentSelectedLanguage);
}
void LanguageSelection::SetItalian() {
    Select(italianSprite, "IT");
}
void LanguageSelection::SetGerman() {
    Select(germanSprite, "DE");
}
void LanguageSelection::SetSpanish() {
    Select(spanishSprite, "ES");
}
void LanguageSelection::SetFrench() {
    Select(frenchSprite, "FR");
}

void LanguageSelection::Describe(engine::TypeBuilder<LanguageSelection>& t) {
    t.Field("englishSprite", &LanguageSelection::englishSprite)
        .Field("germanSprite", &LanguageSelection::germanSprite)
        .Field("italianSprite", &LanguageSelection::italianSprite)
        .Field("spanishSprite", &LanguageSelection::spanishSprite)
        .Field("frenchSprite", &LanguageSelection::frenchSprite)
        .Field("currentSelectedLanguageImage", &LanguageSelection::currentSelectedLanguageImage)
        .Method("SetEnglish", &LanguageSelection::SetEnglish)
        .Method("SetItalian", &LanguageSelection::SetItalian)
        .Method("SetGerman", &LanguageSelection::SetGerman)
        .Method("SetSpanish", &LanguageSelection::SetSpanish)
        .Method("SetFrench", &LanguageSelection::SetFrench);
}

}  // namespace vireo
