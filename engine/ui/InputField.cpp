/*
 * Turns typed characters into changes of an input's text. A click or a direct call focuses the
 * input, Update then passes the frame's typed string to ProcessTyped, and each accepted character
 * goes through SetText, which refreshes the label and raises the change event. The focus is held
 * twice, as a flag on the input and as one static reference shared by all inputs, and activation
 * and deactivation keep the two in step. The text is handled as UTF-8, so counting, erasing and
 * masking work on code points, not bytes.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Describe.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// The byte length of the UTF-8 sequence starting with `lead` (1 for stray bytes).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::size_t CountCodePoints(std::string_view s) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts code points, so a
    // two-byte letter adds 1.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void EraseLastCodePoint(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

InputField* InputField::Focused() {
    InputField* f = focusedField_.Get();
    return f && f->focused_ ? f : nullptr;
}

void InputField::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    // The label is refreshed before the event, so a handler already finds it showing the new text.
    UpdateLabel();
    onValueChanged.Invoke(Value(text));
}

void InputField::SetTextWithoutNotify(std::string value) {
    text = std::move(value);
    UpdateLabel();
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable() || readOnly) return;
    if (InputField* other = Focused(); other && other != this) other->DeactivateInputField();
    // Set before the selection below, so that a call back into this method returns at the first
    // test.
    focused_ = true;
    focusedField_ = this;
    if (EventSystem* e = EventSystem::Current();
        e && &e->GetWorld() == &GetWorld() && e->CurrentSelectedGameObject() != &GetGameObject())
        e->SetSelectedGameObject(&GetGameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before onEndEdit, so a handler that deactivates the input again does not raise the
    // event twice.
    focused_ = false;
    if (focusedField_ == this) focusedField_ = nullptr;
    onEndEdit.Invoke(Value(text));
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::Update() {
    if (focused_ && !Input::InputString().empty()) ProcessTyped(Input::InputString());
}

bool InputField::Accepts(std::string_view ch) const {
    const char c = ch[0];
    if (ch.size() == 1 && static_cast<unsigned char>(c) < 0x20) return false;  // controls
    switch (contentType) {
        case ContentType::IntegerNumber:
            // A minus is taken only as the first character: "-5" can be typed, "5-" cannot.
            return IsDigit(c) || (c == '-' && text.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && text.empty()) ||
                   (c == '.' && text.find('.') == std::string::npos);
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::EmailAddress:
            return ch.size() == 1 && c > ' ' && c < 0x7F;
        case ContentType::Name:
            return ch.size() > 1 || IsAsciiLetter(c) || c == ' ' || c == '\'' || c == '-';
        default:
            return true;
    }
}

void InputField::ProcessTyped(std::string_view typed) {
    if (!focused_ || readOnly) return;
    // Focus is tested again for each character, since a line break or an event handler may end the
    // edit; the rest of the string is then dropped.
    for (std::size_t i = 0; i < typed.size() && focused_;) {
        // A sequence cut off at the end of the string is shortened to the bytes that are left, so
        // substr and the index stay in range.
        const std::size_t n =
            std::min(SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
        const std::string_view ch = typed.substr(i, n);
        i += n;
        if (ch == "\b") {
            if (text.empty()) continue;
            // Works on a copy: SetText compares with the current text, so erasing in place would
            // look like no change and raise no event.
            std::string shorter = text;
            EraseLastCodePoint(shorter);
            SetText(std::move(shorter));
        } else if (ch == "\n" || ch == "\r") {
            DeactivateInputField();
        } else if (Accepts(ch) &&
                   (characterLimit <= 0 ||
                    CountCodePoints(text) < static_cast<std::size_t>(characterLimit))) {
            SetText(text + std::string(ch));
        }
    }
}

std::string InputField::DisplayText() const {
    if (contentType == ContentType::Password || contentType == ContentType::Pin)
        return std::string(CountCodePoints(text), '*');
    return text;
}

void InputField::UpdateLabel() {
    if (TextBase* t = textComponent.Get()) t->text = DisplayText();
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
}

void InputField::AppendDumpState(std::string& out) const {
    Selectable::AppendDumpState(out);
    out += ", text " + QuoteForDump(DisplayText());
    if (focused_) out += ", focused";
}

void InputField::Describe(TypeBuilder<InputField>& t) {
    t.Base<Selectable>()
        .Field("text", &InputField::text)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("readOnly", &InputField::readOnly)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("SetText", &InputField::SetText)
        .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

}  // namespace engine
