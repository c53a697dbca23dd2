/*
 * Decides whether a control may act right now and sends presses through that one test, which the
 * dump text also uses. Slow state is not cached, so a change in the groups above counts at the
 * next call.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetGameObject());
}

void Selectable::AppendDumpState(std::string& out) const {
    out += DumpKind();
    out += IsInteractable() ? " interactable" : " not interactable";
}

void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Method("SetInteractable", &Selectable::SetInteractable);
}

void Button::Press() {
    // A refused press is dropped silently: listeners are not called and nothing is queued for
    // later.
    if (IsInteractable()) onClick.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Base<Selectable>().Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

}  // namespace engine
