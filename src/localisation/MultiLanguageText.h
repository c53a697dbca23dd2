#pragma once
// Fills the plain and the rich text element of its object with the text of LanguageKey in
// the current language, on first enabling and after every language reload. Replacement
// characters (U+FFFD) are shown as spaces.
//
//   auto* label = button->AddComponent<engine::Text>();
//   auto* ml = button->AddComponent<vireo::MultiLanguageText>();
//   ml->LanguageKey = "button_store_start";     // label->text follows the language
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "src/localisation/MultiLanguageComponent.h"

namespace vireo {

class MultiLanguageText : public MultiLanguageComponent {
public:
    void Refresh() override;
    engine::RichText* TextComponent() const { return m_hTextMesh.Get(); }

    static void Describe(engine::TypeBuilder<MultiLanguageText>& t);

protected:
    void Awake() override;

private:
    engine::Ref<engine::Text> m_hText;
    engine::Ref<engine::RichText> m_hTextMesh;
};

// `text` with every U+FFFD replacement character turned into a space.
std::string ReplaceReplacementCharacters(std::string_view text);

}  // namespace vireo
