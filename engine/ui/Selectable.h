#pragma once
// Controls that take touches. A control is interactable when its own flag is set, it is
// active and enabled, and no fade group above it forbids interaction; a control that is not
// still catches the touch (nothing behind it gets it) but does nothing.
//
//   auto* start = startButton->AddComponent<engine::Button>();
//   start->onClick.AddListener([](const engine::Value&) { ... });   // or bound in the scene:
//   //   "events": {"onClick": [{"target": "store", "method": "StartItem"}]}
//   start->interactable = false;                // greyed out: taps do nothing
#include <string>

#include "engine/core/BoundEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
    // Bindable: sets `interactable`.
    void SetInteractable(bool value) { interactable = value; }
    // Its state for the screen dump ("button interactable").
    virtual void AppendDumpState(std::string& out) const;

    static void Describe(TypeBuilder<Selectable>& t);

protected:
    virtual const char* DumpKind() const { return "selectable"; }
};

class Button : public Selectable, public IPointerClickHandler {
public:
    BoundEvent onClick;

    // Clicks as a tap would: only when interactable.
    void Press();
    void OnPointerClick(const PointerEventData&) override { Press(); }

    static void Describe(TypeBuilder<Button>& t);

protected:
    const char* DumpKind() const override { return "button"; }
};

}  // namespace engine
