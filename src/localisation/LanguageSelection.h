#pragma once
// The content language picker: holds the two-letter code ("EN", "IT", "DE", "ES", "FR") of
// the content's own per-language objects. It never changes the language manager's
// language. A language is offered when its sprite is set; English always is, and asking
// for a language not offered selects English. The latest picker created is Instance.
//
//   auto* picker = content->AddComponent<vireo::LanguageSelection>();   // picks from the
//   picker->languageChanged.Add(this, &Quiz::LanguageChanged);         // manager's language
//   picker->SetItalian();   // "IT" if italianSprite is set, else "EN"
#include <memory>
#include <string>

#include "engine/content/Texture.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace vireo {

class LanguageSelection : public engine::Component {
public:
    static engine::Ref<LanguageSelection> Instance;

    std::string CurrentSelectedLanguage;
    std::shared_ptr<engine::Texture> englishSprite;
    std::shared_ptr<engine::Texture> germanSprite;
    std::shared_ptr<engine::Texture> italianSprite;
    std::shared_ptr<engine::Texture> spanishSprite;
    std::shared_ptr<engine::Texture> frenchSprite;
    engine::Ref<engine::Image> currentSelectedLanguageImage;  // configured; not used

    // Raised with the new code on every selection.
    engine::Event<const std::string&> languageChanged;

    void SetEnglish();
    void SetItalian();
    void SetGerman();
    void SetSpanish();
    void SetFrench();

    static void Describe(engine::TypeBuilder<LanguageSelection>& t);

protected:
    void Awake() override;

private:
    void Select(const std::shared_ptr<engine::Texture>& offered, const char* code);
};

}  // namespace vireo
