#pragma once
// Toggles: an on/off control whose check graphic is enabled while on, with a value-changed
// event carrying the new value. Toggles of one ToggleGroup are exclusive: turning one on
// turns the others off; unless the group allows switching off, tapping the one that is on
// keeps it on.
//
//   auto* sort = row->AddComponent<engine::Toggle>();
//   sort->graphic = checkmark;                   // enabled while on
//   //   "events": {"onValueChanged": [{"target": "list", "method": "SortByDistance"}]}
//   sort->SetIsOn(true);                         // notifies; SetIsOnWithoutNotify does not
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = false;
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    BoundEvent onValueChanged;  // Value(bool)

    // Joins a group (leaving the previous one); setting `group` directly also works, from
    // the toggle's first frame on.
    void SetGroup(ToggleGroup* g);
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    // Toggles as a tap would: only when interactable.
    void Press();
    void OnPointerClick(const PointerEventData&) override { Press(); }
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<Toggle>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override { OnEnable(); }
    void OnDisable() override;
    const char* DumpKind() const override { return "toggle"; }

private:
    void Set(bool value, bool notify);
    void ShowGraphic();
};

class ToggleGroup final : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    // The toggles of the group that are on.
    std::vector<Toggle*> ActiveToggles() const;
    // Turns every toggle of the group off (notifying), even when switching off is not allowed.
    void SetAllTogglesOff();

    static void Describe(TypeBuilder<ToggleGroup>& t);

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& on, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
