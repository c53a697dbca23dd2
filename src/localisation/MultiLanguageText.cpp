/*
 * Writes the localised text into whichever text elements the object has. Awake looks for a plain
 * and a rich one, and Refresh fetches the text once, cleans it and gives both the same value; with
 * neither present it skips the lookup.
 */
#include "src/localisation/MultiLanguageText.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "src/localisation/LanguageManager.h"

namespace vireo {

std::string ReplaceReplacementCharacters(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    // The result cannot outgrow the input, since three bytes become one space and other bytes are
    // copied singly.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // substr stops at the end of the text, so a sequence cut short there compares unequal and
        // is copied byte by byte. "A", the three bytes and "B" give "A B".
        if (text.substr(i, kReplacement.size()) == kReplacement) {
            out += ' ';
            i += kReplacement.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

void MultiLanguageText::Awake() {
    m_hText = GetGameObject().GetComponent<engine::Text>();
    m_hTextMesh = GetGameObject().GetComponent<engine::RichText>();
    MultiLanguageComponent::Awake();
}

void MultiLanguageText::Refresh() {
    engine::Text* text = m_hText.Get();
    engine::RichText* mesh = m_hTextMesh.Get();
    if (!text && !mesh) return;
    const std::string value = ReplaceReplacementCharacters(LanguageManager::GetText(LanguageKey));
    if (text) text->text = value;
    if (mesh) mesh->text = value;
}

void MultiLanguageText::Describe(engine::TypeBuilder<MultiLanguageText>& t) {
    t.Base<MultiLanguageComponent>();
}

}  // namespace vireo
