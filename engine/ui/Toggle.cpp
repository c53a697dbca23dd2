/*
 * Keeps a toggle's flag, its check graphic and its group in step. State changes made through the
 * methods meet in Set, which updates the graphic, has the group switch the others off and then
 * raises the event. Toggles join their group when enabled and leave it when disabled, so
 * exclusivity covers the registered ones.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/Describe.h"

namespace engine {

void Toggle::Awake() {
    ShowGraphic();
}

void Toggle::OnEnable() {
    // Start and SetGroup run this again, so it must bear repeating: Register ignores duplicates. A
    // toggle that is already on switches the others off without events.
    if (ToggleGroup* g = group.Get()) {
        g->Register(*this);
        if (isOn) g->NotifyToggleOn(*this, false);
    }
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group.Get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group.Get(); old && old != g) old->Unregister(*this);
    group = g;
    if (IsActiveAndEnabled()) OnEnable();
}

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Press() {
    if (!IsInteractable()) return;
    ToggleGroup* g = group.Get();
    // Guards taps only; SetIsOn(false) still switches the toggle off. A disabled group does not
    // hold its toggle on.
    if (isOn && g && !g->allowSwitchOff && g->Enabled()) return;  // the one that stays on
    Set(!isOn, true);
}

void Toggle::Set(bool value, bool notify) {
    if (isOn == value) return;
    // The flag changes before the group is told. The others are then switched off, which does not
    // call the group again, so the exchange ends there. Their "off" events arrive before this
    // toggle's "on" event.
    isOn = value;
    ShowGraphic();
    if (ToggleGroup* g = group.Get(); g && isOn && IsActiveAndEnabled())
        g->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Invoke(Value(isOn));
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::AppendDumpState(std::string& out) const {
    Selectable::AppendDumpState(out);
    out += isOn ? ", on" : ", off";
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Base<Selectable>()
        .Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .Method("Press", &Toggle::Press);
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : toggles_) {
        if (Toggle* t = r.Get(); t && t->isOn) out.push_back(t);
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allow = allowSwitchOff;
    allowSwitchOff = true;
    // Listeners may disable or regroup toggles, which edits toggles_ during the loop; the copy
    // keeps the iteration valid.
    const std::vector<Ref<Toggle>> snapshot = toggles_;
    for (const Ref<Toggle>& r : snapshot) {
        if (Toggle* t = r.Get()) t->SetIsOn(false);
    }
    allowSwitchOff = allow;
}

void ToggleGroup::Register(Toggle& t) {
    if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(&t)) == toggles_.end())
        toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
    std::erase(toggles_, Ref<Toggle>(&t));
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    // Copied because switching a toggle off can run listeners that change the membership.
    const std::vector<Ref<Toggle>> snapshot = toggles_;
    for (const Ref<Toggle>& r : snapshot) {
        Toggle* t = r.Get();
        if (!t || t == &on || !t->isOn) continue;
        notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& t) {
    t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}

}  // namespace engine
