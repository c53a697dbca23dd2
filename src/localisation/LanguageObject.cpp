/*
 * Switches its object on or off by comparing the code a picker announces with its own locale.
 * Awake joins the picker, or Start does if there was none yet; Start then applies the code already
 * selected, and later codes arrive through the event. The picker that was joined is kept in
 * selection_, so that OnDestroy detaches from that one even if Instance has changed since.
 */
#include "src/localisation/LanguageObject.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "src/localisation/LanguageSelection.h"

namespace vireo {

void LanguageObject::Subscribe() {
    selection_ = LanguageSelection::Instance;
    if (selection_) selection_->languageChanged.Add(this, &LanguageObject::LanguageChanged);
}

void LanguageObject::Awake() {
    Subscribe();
}

void LanguageObject::Start() {
    // An object created just before its picker (earlier in the same scene) follows it too.
    if (!selection_) Subscribe();
    LanguageSelection* picker = LanguageSelection::Instance.Get();
    if (!picker) {
        engine::Log::Warning(this, "no language selection to follow for locale '{0}'", locale);
        return;
    }
    // The event reports changes alone, so a code selected before this object joined has to be
    // applied by hand.
    LanguageChanged(picker->CurrentSelectedLanguage);
}

void LanguageObject::OnDestroy() {
    if (LanguageSelection* picker = selection_.Get())
        picker->languageChanged.Remove(this, &LanguageObject::LanguageChanged);
    selection_ = nullptr;
}

void LanguageObject::LanguageChanged(const std::string& changedLocale) {
    GetGameObject().SetActive(changedLocale == locale);
}

void LanguageObject::Describe(engine::TypeBuilder<LanguageObject>& t) {
    t.Field("locale", &LanguageObject::locale)
        .Method("LanguageChanged", &LanguageObject::LanguageChanged);
}

}  // namespace vireo
