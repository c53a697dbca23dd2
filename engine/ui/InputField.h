#pragma once
// Text inputs. Tapping an interactable input focuses it; while focused it takes the frame's
// typed characters (Input::InputString): each accepted character changes the text and
// raises onValueChanged with the whole new text; "\b" erases the last character; "\n" (or a
// tap elsewhere) ends the edit and raises onEndEdit. The text element shows the text (as
// asterisks for passwords and PINs); the placeholder shows while the text is empty.
//
//   auto* search = field->AddComponent<engine::InputField>();
//   search->textComponent = label;  search->placeholder = hint;
//   //   "events": {"onValueChanged": [{"target": "lists", "method": "Search"}]}
//   search->SetText("");                     // notifies; SetTextWithoutNotify does not
#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

enum class ContentType {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9
};

class InputField : public Selectable, public IPointerClickHandler {
public:
    std::string text;
    int characterLimit = 0;  // characters (code points); 0: no limit
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    Ref<TextBase> textComponent;
    Ref<Graphic> placeholder;
    BoundEvent onValueChanged;  // Value(std::string)
    BoundEvent onEndEdit;       // Value(std::string)

    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // The focused input, if any (one at a time).
    static InputField* Focused();
    // Applies typed characters as the keyboard would (see above); used while focused.
    void ProcessTyped(std::string_view typed);
    // The text as the text element shows it.
    std::string DisplayText() const;

    void OnPointerClick(const PointerEventData&) override;
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<InputField>& t);

protected:
    void Awake() override { UpdateLabel(); }
    void Update() override;
    void OnDisable() override { DeactivateInputField(); }
    const char* DumpKind() const override { return "input"; }

private:
    bool Accepts(std::string_view character) const;
    void UpdateLabel();
    bool focused_ = false;
    static inline Ref<InputField> focusedField_;
};

}  // namespace engine
