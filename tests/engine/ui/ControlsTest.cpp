// Controls wired in a scene file: taps through the event system fire the bound methods of
// buttons, toggles, text inputs, sliders and drop-downs with their values.
#include <gtest/gtest.h>

#include "engine/core/Describe.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiQuery.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

// Drives controls with simulated taps and typing and compares the events they raise. The scene
// binds events to Recorder methods by name, so Recorder describes those methods and is registered
// before the scene loads. Each call appends one line to a list, which the tests read and empty
// between steps, so the number and order of events count as well as their values. The toggle group
// test builds its controls in code and listens to them directly.
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    void Clicked(std::string what) { calls.push_back("click " + what); }
    void Flag(bool v) { calls.push_back(std::string("flag ") + (v ? "on" : "off")); }
    void Typed(std::string text) { calls.push_back("typed " + text); }
    void Ended(std::string text) { calls.push_back("ended " + text); }
    // std::to_string writes six decimals, so 0.75 is "0.750000" and four characters leave "0.75".
    // This suits values below 10; 10 itself would read "10.0".
    void Number(float v) { calls.push_back("number " + std::to_string(v).substr(0, 4)); }
    void Index(int i) { calls.push_back("index " + std::to_string(i)); }
    // These names must match the "method" entries in the scene text, which is the only link
    // between the two.
    static void Describe(TypeBuilder<Recorder>& t) {
        t.Method("Clicked", &Recorder::Clicked)
            .Method("Flag", &Recorder::Flag)
            .Method("Typed", &Recorder::Typed)
            .Method("Ended", &Recorder::Ended)
            .Method("Number", &Recorder::Number)
            .Method("Index", &Recorder::Index);
    }
};

// Centred at x 500; y from the top: start 1600, sort 1400, password 1200, slider 1000,
// language 800.
const char* kControls = R"({"objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "GraphicRaycaster"},
                                   {"type": "Recorder", "id": "rec"}],
  "children": [
   {"name": "Start", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 600], "sizeDelta": [300, 100]}},
      {"type": "Image"},
      {"type": "Button", "events": {"onClick": [{"target": "rec", "method": "Clicked", "argument": "start"}]}}],
    "children": [{"name": "Label", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Text", "fields": {"text": "Start", "raycastTarget": false}}]}]},
   {"name": "Sort", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 400], "sizeDelta": [100, 100]}},
      {"type": "Image"},
      {"type": "Toggle", "fields": {"graphic": {"ref": "check"}},
       "events": {"onValueChanged": [{"target": "rec", "method": "Flag"}]}}],
    "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image", "id": "check"}]}]},
   {"name": "Password", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [600, 100]}},
      {"type": "Image"},
      {"type": "InputField", "fields": {"contentType": 7, "textComponent": {"ref": "label"}, "placeholder": {"ref": "hint"}},
       "events": {"onValueChanged": [{"target": "rec", "method": "Typed"}],
                  "onEndEdit": [{"target": "rec", "method": "Ended"}]}}],
    "children": [
      {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "label", "fields": {"raycastTarget": false}}]},
      {"name": "Hint", "components": [{"type": "RectTransform"},
                                      {"type": "Text", "id": "hint", "fields": {"text": "Password", "raycastTarget": false}}]}]},
   {"name": "Volume", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [400, 50]}},
      {"type": "Image"},
      {"type": "Slider", "fields": {"fillRect": {"ref": "fill"}},
       "events": {"onValueChanged": [{"target": "rec", "method": "Number"}]}}],
    "children": [{"name": "Fill Area", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
      "children": [{"name": "Fill", "components": [
        {"type": "RectTransform", "id": "fill", "fields": {"sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"raycastTarget": false}}]}]}]},
   {"name": "Language", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -200], "sizeDelta": [300, 100]}},
      {"type": "Image", "fields": {"color": "#F0F0F0FF"}},
      {"type": "Dropdown", "fields": {"options": ["English", "Italiano", "Deutsch"], "captionText": {"ref": "caption"}},
       "events": {"onValueChanged": [{"target": "rec", "method": "Index"}]}}],
    "children": [{"name": "Caption", "components": [{"type": "RectTransform"},
                                                     {"type": "Text", "id": "caption", "fields": {"raycastTarget": false, "color": "#202020FF", "fontSize": 30, "alignment": 4}}]}]}
  ]}]})";

// Loads the scene once for each test. A failed load leaves rec null, which is why the tests check
// it first.
struct Controls : test::UiTest {
    Recorder* rec = nullptr;
    Controls() {
        // Must come before LoadScene, since the scene uses "Recorder" as a component type.
        RegisterComponent<Recorder>("Recorder");
        // The fixture's own canvas makes way for the one in the scene, so tests here must go
        // through Find and not through the canvas member.
        world.Destroy(canvas);
        const auto roots = LoadScene(world, kControls, "controls.json", nullptr);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // is only noted here and the tests stop on the null rec.
        EXPECT_EQ(roots.value_or({}).size(), 1u) << roots.error();
        if (roots && !roots->empty()) rec = roots->front()->GetComponent<Recorder>();
        // The tests read start-up state, such as the hidden check and the first caption, straight
        // after this frame.
        Frame();
    }
    GameObject* Find(const std::string& path) { return FindUiObject(world, path); }
    // Returns the calls since the last time and empties the list, so each expectation covers only
    // its own step. Needs a rec that is not null.
    std::vector<std::string> Taken() {
        auto c = rec->calls;
        rec->calls.clear();
        return c;
    }
};

using Calls = std::vector<std::string>;

TEST_F(Controls, ButtonsAndTogglesFireTheirBindings) {
    ASSERT_NE(rec, nullptr);
    // The label on the button has raycastTarget off, so the button's own image takes this tap.
    Tap({500, 1600});
    EXPECT_EQ(Taken(), Calls{"click start"});
    // This image is the toggle's "graphic" in the scene. The toggle shows its state by enabling
    // and disabling the component, so the pointer stays good throughout.
    Image* check = Find("Sort/Check")->GetComponent<Image>();
    EXPECT_FALSE(check->Enabled());  // off at start: the check is hidden
    Tap({500, 1400});
    EXPECT_EQ(Taken(), Calls{"flag on"});
    EXPECT_TRUE(check->Enabled());
    Tap({500, 1400});
    EXPECT_EQ(Taken(), Calls{"flag off"});
    // The check follows the new state, but the binding is not called.
    Find("Sort")->GetComponent<Toggle>()->SetIsOnWithoutNotify(true);
    EXPECT_EQ(Taken(), Calls{});
    EXPECT_TRUE(check->Enabled());
}

TEST_F(Controls, TypingIntoAFocusedInput) {
    ASSERT_NE(rec, nullptr);
    auto* field = Find("Password")->GetComponent<InputField>();
    // The text is dropped, not kept for later: once the field has the focus, its first event is
    // "typed a".
    finger.Type("ignored");  // nothing has the focus yet
    Frame();
    EXPECT_EQ(field->text, "");
    Tap({500, 1200});
    EXPECT_TRUE(field->IsFocused());
    // All four keys arrive in one frame, yet each change raises its own event. The backspace
    // counts as a change, so "ab" goes back to "a" before "ac".
    finger.Type("ab\bc");
    Frame();
    EXPECT_EQ(Taken(), (Calls{"typed a", "typed ab", "typed a", "typed ac"}));
    EXPECT_EQ(Find("Password/Text")->GetComponent<Text>()->text, "**");  // a password shows stars
    EXPECT_FALSE(Find("Password/Hint")->GetComponent<Text>()->Enabled());
    // A tap elsewhere ends the edit.
    Tap({500, 1600});
    // The edit ends before the new target gets its click. The events carry the real text, not the
    // stars that are shown.
    EXPECT_EQ(Taken(), (Calls{"ended ac", "click start"}));
    EXPECT_FALSE(field->IsFocused());
    // A limit and a submit.
    field->characterLimit = 3;
    // Focusing again keeps the earlier "ac", so a limit of 3 leaves room for x only. The y and z
    // change nothing and raise no event; the newline then ends the edit.
    Tap({500, 1200});
    finger.Type("xyz\n");
    Frame();
    EXPECT_EQ(Taken(), (Calls{"typed acx", "ended acx"}));
    // The hint comes back at once, without waiting for a frame.
    field->SetText("");
    EXPECT_TRUE(Find("Password/Hint")->GetComponent<Text>()->Enabled());
}

TEST_F(Controls, SlidersFollowTheFinger) {
    ASSERT_NE(rec, nullptr);
    auto* slider = Find("Volume")->GetComponent<Slider>();
    // The value changes on the press itself, before any release: (600 - 300) / 400 is 0.75.
    finger.Press(0, {600, 1000});  // 300..700: three quarters
    Frame();
    EXPECT_EQ(Taken(), Calls{"number 0.75"});
    // The slider moves the fill's right anchor and not its size, so the fill stays a fraction of
    // its parent at any width.
    EXPECT_FLOAT_EQ(RectOf(*Find("Volume/Fill Area/Fill"))->anchorMax.x, 0.75f);
    // Pressing again with the same finger moves it while it is held down, which makes a drag.
    finger.Press(0, {900, 1000});  // dragged past the end: clamped
    Frame();
    finger.Release(0);
    Frame();
    // One event for the whole step: the release repeats nothing.
    EXPECT_EQ(Taken(), Calls{"number 1.00"});
    EXPECT_FLOAT_EQ(slider->value, 1.f);
    slider->wholeNumbers = true;
    slider->maxValue = 10;
    // With whole numbers on a range up to 10, 3.4 is rounded to 3.
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value, 3.f);
}

TEST_F(Controls, DropDownsListTheirOptionsAboveEverything) {
    ASSERT_NE(rec, nullptr);
    auto* dropdown = Find("Language")->GetComponent<Dropdown>();
    // The first option is shown from the start without an event, as the later "index 2" is the
    // only call recorded.
    EXPECT_EQ(Find("Language/Caption")->GetComponent<Text>()->text, "English");
    Tap({500, 800});
    ASSERT_TRUE(dropdown->IsExpanded());
    // Rows are named by index and option text, and the path to the list does not lead through
    // "Language".
    GameObject* item = Find("Dropdown List/Item 2: Deutsch");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(IsVisible(*item));
    // Below the caption, one caption-high row per option.
    const Rect r = RectOf(*item)->ScreenRect();
    // The drop-down is 100 high and centred at 800, so it ends at 750. Row 2 lies two rows further
    // down, with its top at 550.
    EXPECT_NEAR(r.Max().y, 750 - 2 * 100, 1e-3);
    EXPECT_NEAR(r.width, 300, 1e-3);
    // Each row reads as the caption does: its label in the caption's colour, size and
    // alignment, on the drop-down's own colour (the defaults would be white on white).
    for (const char* path : {"Dropdown List/Item 0: English", "Dropdown List/Item 2: Deutsch"}) {
        GameObject* row = Find(path);
        ASSERT_NE(row, nullptr) << path;
        EXPECT_EQ(FormatColor(row->GetComponent<Image>()->color), "#F0F0F0FF") << path;
        const auto* label = Find(std::string(path) + "/Item Label")->GetComponent<Text>();
        EXPECT_EQ(FormatColor(label->color), "#202020FF") << path;
        EXPECT_EQ(label->fontSize, 30) << path;
        EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter) << path;
    }
    // The checkmark takes the caption's text colour too, so that it stands out against the row.
    EXPECT_EQ(
        FormatColor(
            Find("Dropdown List/Item 0: English/Item Checkmark")->GetComponent<Image>()->color),
        "#202020FF");
    // The rectangle was copied while the list was open, so it does not depend on the row that this
    // tap removes.
    Tap(r.Center());
    EXPECT_EQ(Taken(), Calls{"index 2"});
    EXPECT_EQ(Find("Language/Caption")->GetComponent<Text>()->text, "Deutsch");
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(Find("Dropdown List"), nullptr);  // gone at the end of the frame
    // Tapping beside the open list closes it without a choice; the tap goes no further.
    Tap({500, 800});
    ASSERT_TRUE(dropdown->IsExpanded());
    // This is where the Start button lies. The empty list of calls below shows that it got no
    // click.
    Tap({500, 1600});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(Taken(), Calls{});
}

struct Exclusive : test::UiTest {};

// While the group forbids switching off, one toggle stays on: turning on another turns off the
// last, and tapping the one that is on does nothing.
TEST_F(Exclusive, ToggleGroupsKeepOneOn) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        // The boxes are 200 apart, more than their default size, so each tap meets one toggle
        // only.
        GameObject* o =
            ImageBox("T" + std::to_string(i), canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200.f * i}});
        auto* t = o->AddComponent<Toggle>();
        t->group = group;
        // Set as a plain field, this raises no event; the first expectation below would otherwise
        // hold more than two entries.
        t->isOn = i == 0;
        // The index is copied because the loop variable is gone by the time the listener runs. The
        // list is shared, so it keeps the order across toggles.
        t->onValueChanged.AddListener([&events, i](const Value& v) {
            events.push_back(std::to_string(i) + (*v.As<bool>() ? " on" : " off"));
        });
        toggles.push_back(t);
    }
    Frame();
    Tap(CenterOf(&toggles[2]->GetGameObject()));
    // The old toggle reports off before the new one reports on.
    EXPECT_EQ(events, (std::vector<std::string>{"0 off", "2 on"}));
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});
    events.clear();
    Tap(CenterOf(&toggles[2]->GetGameObject()));  // the one that is on stays on
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(toggles[2]->isOn);
    group->allowSwitchOff = true;
    Tap(CenterOf(&toggles[2]->GetGameObject()));
    EXPECT_EQ(events, std::vector<std::string>{"2 off"});
    EXPECT_FALSE(group->AnyTogglesOn());
    // Gives the next call something to switch off, as no toggle is on at this point.
    toggles[1]->SetIsOn(true);
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
}  // namespace engine
