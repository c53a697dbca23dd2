// The password prompt as the scene wires it: a message panel with a password input, a
// confirm button bound to ConfirmClicked and a close button, driven by a small stand-in for
// the application controller's check, with taps and typing through the event system.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Describe.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiQuery.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/PageRegister.h"
#include "tests/engine/ui/UiTestKit.h"

namespace vireo {
namespace {

// Asks for an item's password the way the controller does: arms the check, empties the
// input, opens the panel; a mismatch re-opens it with the wrong-password text.
class PasswordGate : public engine::Component {
public:
    // Both references are filled from the scene's "fields" entries, under the names given in
    // Describe.
    engine::Ref<MessagePanel> panel;
    engine::Ref<engine::InputField> passwordField;
    std::string password = "lynx";
    // Set only by a matching Check; Ask does not reset it.
    bool unlocked = false;

    // The callback captures this gate by pointer, so the gate has to stay alive for as long as the
    // panel keeps the callback.
    void Ask() {
        panel->confirmButtonClicked = [this] { Check(); };
        passwordField->SetText("");
        panel->Open("This item is private");
    }
    // Reached from the confirm button through the panel's ConfirmClicked. A mismatch returns early
    // with the callback still in place and the typed text untouched, so the next press checks
    // again.
    void Check() {
        if (passwordField->text != password) {
            panel->Open("Wrong password");
            return;
        }
        panel->confirmButtonClicked = nullptr;
        unlocked = true;
        panel->Close();
    }
    // Only the two references are open to the scene; password and unlocked keep the values set in
    // the class.
    static void Describe(engine::TypeBuilder<PasswordGate>& t) {
        t.Field("panel", &PasswordGate::panel).Field("passwordField", &PasswordGate::passwordField);
    }
};

// The order of the two roots matters, because the fixture takes the gate from the first and the
// panel from the second. The panel starts hidden: canvas off, alpha 0, not interactable. Both
// texts have raycastTarget off so that the one lying over the input does not catch its taps, and
// the input and the two buttons sit at heights 200, -200 and -400, each 100 high, so their areas
// do not overlap.
const char* kPasswordPanel = R"({"objects": [
 {"name": "Controller", "components": [
    {"type": "PasswordGate", "fields": {"panel": {"ref": "panel"}, "passwordField": {"ref": "field"}}}]},
 {"name": "PasswordPanel", "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "id": "canvas", "enabled": false, "fields": {"sortingOrder": 10}},
    {"type": "GraphicRaycaster"}, {"type": "CanvasGroup", "id": "group", "fields": {"alpha": 0, "interactable": false}},
    {"type": "MessagePanel", "id": "panel", "fields": {"message": {"ref": "msg"}, "canvasGroup": {"ref": "group"},
                                                       "canvas": {"ref": "canvas"}}}],
  "children": [
   {"name": "Message", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 600], "sizeDelta": [800, 100]}},
      {"type": "Text", "id": "msg", "fields": {"text": "Private", "raycastTarget": false}}]},
   {"name": "PasswordField", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [600, 100]}},
      {"type": "Image"},
      {"type": "InputField", "id": "field", "fields": {"contentType": 7, "textComponent": {"ref": "typed"}}}],
    "children": [{"name": "Text", "components": [{"type": "RectTransform"},
                                                 {"type": "Text", "id": "typed", "fields": {"raycastTarget": false}}]}]},
   {"name": "Confirm", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -200], "sizeDelta": [300, 100]}},
      {"type": "Image"},
      {"type": "Button", "events": {"onClick": [{"target": "panel", "method": "ConfirmClicked"}]}}]},
   {"name": "Close", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -400], "sizeDelta": [300, 100]}},
      {"type": "Image"},
      {"type": "Button", "events": {"onClick": [{"target": "panel", "method": "Close"}]}}]}]}]})";

// The UI kit base supplies the world, the frames and the simulated finger. Both pointers stay null
// if the scene does not load with two roots, which is why the tests assert them before use.
struct PasswordPrompt : ::testing::Test, engine::test::UiScene {
    PasswordGate* gate = nullptr;
    MessagePanel* panel = nullptr;

    PasswordPrompt() {
        RegisterPageComponents();
        // Registered under the type name used in the scene text, and before the load that has to
        // find it.
        engine::RegisterComponent<PasswordGate>("PasswordGate");
        // Removes the kit's own canvas, so that the password panel brings the canvas the tests
        // work on.
        world.Destroy(canvas);
        auto loaded = engine::LoadScene(world, kPasswordPanel, "password.json", nullptr);
        // A failed load turns into an empty list, so the size check reports the loader's error and
        // the lookups below are skipped.
        const std::vector<engine::GameObject*> roots = loaded.value_or({});
        EXPECT_EQ(roots.size(), 2u) << loaded.error();
        if (roots.size() == 2) {
            gate = roots[0]->GetComponent<PasswordGate>();
            panel = roots[1]->GetComponent<MessagePanel>();
        }
        Frame();
    }
    engine::GameObject* Find(const std::string& path) { return engine::FindUiObject(world, path); }
    void TapOn(const std::string& path) { Tap(CenterOf(Find(path))); }
    // The tap comes first because it gives the input the focus; the frame afterwards lets the
    // field take in the typed characters.
    void TypeInto(const std::string& text) {
        TapOn("PasswordPanel/PasswordField");
        finger.Type(text);
        Frame();
    }
    std::string Message() const { return panel->message->text; }
};

TEST_F(PasswordPrompt, WrongEntryKeepsAskingAndTheRightOneUnlocks) {
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(panel, nullptr);
    gate->Ask();
    // At ten alpha units per second the fade takes 0.1 s; these frames see it through, so the dump
    // below can expect an alpha of 1.00.
    Frame(10);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(Message(), "This item is private");
    const std::string dump = engine::DumpScreen(world);
    EXPECT_NE(dump.find("message panel open, alpha 1.00"), std::string::npos) << dump;

    TypeInto("wolf");
    TapOn("PasswordPanel/Confirm");
    // The new text shows that the tap went all the way from the button through the panel to Check
    // and back into Open.
    EXPECT_EQ(Message(), "Wrong password");
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_FALSE(gate->unlocked);
    EXPECT_TRUE(panel->confirmButtonClicked != nullptr);  // still armed

    // Check leaves "wolf" in the input after a mismatch, so four backspaces remove its four
    // letters before the right word is typed.
    TypeInto("\b\b\b\blynx");
    EXPECT_EQ(gate->passwordField->text, "lynx");
    TapOn("PasswordPanel/Confirm");
    EXPECT_TRUE(gate->unlocked);
    // IsOpen turns false as soon as Close is called, while the canvas stays on until the fade
    // ends; hence the extra frames before the canvas is checked.
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(panel->confirmButtonClicked == nullptr);
    Frame(10);
    EXPECT_FALSE(panel->canvas->Enabled());
}

TEST_F(PasswordPrompt, ClosingWithoutAMatchLeavesTheItemLocked) {
    ASSERT_NE(gate, nullptr);
    gate->Ask();
    Frame(10);
    TypeInto("wolf");
    // This button is bound to the panel's Close and not to ConfirmClicked, so Check does not run
    // and "wolf" is not compared.
    TapOn("PasswordPanel/Close");
    EXPECT_FALSE(panel->IsOpen());
    Frame(10);
    EXPECT_FALSE(panel->canvas->Enabled());
    EXPECT_FALSE(gate->unlocked);
    // Asking again starts from an empty input, with the check still armed.
    gate->Ask();
    // "wolf" was still in the input when the panel closed; Ask is what empties it.
    EXPECT_EQ(gate->passwordField->text, "");
    EXPECT_EQ(Message(), "This item is private");
}

}  // namespace
}  // namespace vireo
