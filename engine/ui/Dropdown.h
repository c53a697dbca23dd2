#pragma once
// Drop-downs: a caption showing the chosen option; tapping opens a list of the options on a
// canvas above everything ("Dropdown List" with items named "Item N: text", over a
// full-screen "Blocker" that closes the list when tapped). Tapping an item chooses it, raises
// onValueChanged with its index and closes the list.
//
//   auto* languages = picker->AddComponent<engine::Dropdown>();
//   languages->options = {"English", "Italiano"};
//   languages->captionText = caption;
//   languages->SetValue(1);                 // caption "Italiano", onValueChanged(Value(1))
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<std::string> options;
    int value = 0;
    Ref<TextBase> captionText;
    float itemHeight = 0.f;     // of one list item, in interface units; 0: the caption's height
    BoundEvent onValueChanged;  // Value(int)

    // Clamped to the options; refreshes the caption.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();
    void ClearOptions();
    void AddOption(std::string option) { options.push_back(std::move(option)); }

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(overlay_); }
    // The list's root object while it is shown.
    GameObject* ListOverlay() const { return overlay_.Get(); }

    void OnPointerClick(const PointerEventData&) override;
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<Dropdown>& t);

protected:
    void Awake() override { RefreshShownValue(); }
    void OnDisable() override { Hide(); }
    void OnDestroy() override { Hide(); }
    const char* DumpKind() const override { return "drop-down"; }

private:
    void Set(int index, bool notify);
    Ref<GameObject> overlay_;
};

}  // namespace engine
