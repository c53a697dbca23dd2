// The animated switch, the two-state button and the helpers that follow a toggle's value,
// both built in code and wired from a scene file.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/SceneFile.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "src/ui/CustomButton.h"
#include "src/ui/CustomToggle.h"
#include "src/ui/ToggleReactions.h"
#include "src/ui/WidgetRegister.h"
#include "tests/engine/ui/UiTestKit.h"

namespace vireo {
namespace {

using engine::test::UiTest;

// Drives the switch and the two-state button first by direct calls on objects built in code, then
// by taps on objects loaded from a scene. A change of the switch sets the value and notifies at
// once, while the fill, knob and colour follow over several frames, so the tests check the value
// straight away and the picture after the animation. In the scene part one toggle passes its value
// to three helpers through events.
std::shared_ptr<engine::Texture> Sprite(const char* name) {
    // One white pixel of four bytes is enough, because the tests compare sprites by pointer and
    // not by content.
    return std::make_shared<engine::Texture>(name, 1, 1, std::vector<std::uint8_t>(4, 255));
}

struct Switch : UiTest {
    CustomToggle* toggle = nullptr;
    engine::Image* fill = nullptr;
    engine::Image* knobImage = nullptr;
    engine::RectTransform* knob = nullptr;
    std::vector<bool> notified;
    const engine::Color off{0.f, 0.f, 0.f, 1.f};
    const engine::Color on{1.f, 0.5f, 0.f, 1.f};

    Switch() {
        engine::GameObject* root = ImageBox("Sort", canvas);
        fill = ImageBox("Fill", root)->GetComponent<engine::Image>();
        engine::GameObject* k = ImageBox("Knob", root);
        knob = engine::RectOf(*k);
        knobImage = k->GetComponent<engine::Image>();
        toggle = root->AddComponent<CustomToggle>();
        toggle->fill = fill;
        toggle->knob = knob;
        toggle->knobImage = knobImage;
        toggle->knobHorizontalPosition = 30.f;
        toggle->offKnobColor = off;
        toggle->onKnobColor = on;
        toggle->toggleChangeSpeed = 6.f;
        toggle->onToggleValueChanged.Add([this](bool v) { notified.push_back(v); });
        Frame();
    }
    // The limit of 10000 frames makes an animation that does not end fail instead of hanging the
    // test. A failed ASSERT returns from this helper alone, so the calling test goes on to its
    // next line.
    void RunUntilStill() {
        for (int i = 0; i < 10000 && toggle->IsAnimating(); ++i) Frame();
        ASSERT_FALSE(toggle->IsAnimating());
    }
};

TEST_F(Switch, SwitchingOnEasesFillKnobAndColourToTheOnEnd) {
    toggle->SetToggle(true);
    EXPECT_TRUE(toggle->ToggleValue());
    EXPECT_EQ(notified, std::vector<bool>{true});
    // The first step runs at once, from the off end.
    EXPECT_GT(fill->fillAmount, CustomToggle::kFillOff);
    EXPECT_LT(fill->fillAmount, 0.3f);

    float lastStep = 1.f, lastFill = fill->fillAmount;
    bool easesOut = true;
    // lastFill was read before this frame, so the first step measured in the loop spans two
    // frames. Being larger than a single step, it still fits the rule that each step is no larger
    // than the one before.
    Frame();
    for (int i = 0; i < 30; ++i) {
        Frame();
        const float step = fill->fillAmount - lastFill;
        // Easing out means that the fill keeps growing, by steps that do not grow. A step of zero
        // also fails, so the animation must still be running after these frames.
        if (step <= 0.f || step > lastStep) easesOut = false;
        lastStep = step;
        lastFill = fill->fillAmount;
    }
    EXPECT_TRUE(easesOut);
    EXPECT_GT(knob->anchoredPosition.x, -30.f);
    EXPECT_LT(knob->anchoredPosition.x, 30.f);

    RunUntilStill();
    EXPECT_FLOAT_EQ(fill->fillAmount, CustomToggle::kFillOn);
    // The comparison is exact, so the animation has to finish by setting the end values
    // themselves, not by stopping close to them.
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(30.f, 0.f));
    EXPECT_EQ(knobImage->color, on);

    toggle->SetToggle(false);
    RunUntilStill();
    EXPECT_FLOAT_EQ(fill->fillAmount, CustomToggle::kFillOff);
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(-30.f, 0.f));
    EXPECT_EQ(knobImage->color, off);
    EXPECT_EQ(notified, (std::vector<bool>{true, false}));
}

TEST_F(Switch, AnInactiveSwitchOnlyChangesItsValueAndNotifies) {
    // Half full lies between the two ends, so an animation step or a jump to either end would
    // change it.
    fill->fillAmount = 0.5f;
    toggle->GetGameObject().SetActive(false);
    toggle->SetToggle(true);
    EXPECT_TRUE(toggle->ToggleValue());
    EXPECT_EQ(notified, std::vector<bool>{true});
    EXPECT_FALSE(toggle->IsAnimating());
    Frame(5);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
}

// The second change does not continue from where the fill has got to. It starts at the on end,
// which is why the fill is above 0.7 right after the call, and the first animation must no longer
// pull it back.
TEST_F(Switch, ANewChangeReplacesTheRunningAnimation) {
    toggle->SetToggle(true);
    Frame(3);
    toggle->SetToggle(false);  // starts again from the on end
    EXPECT_GT(fill->fillAmount, 0.7f);
    RunUntilStill();
    EXPECT_FLOAT_EQ(fill->fillAmount, CustomToggle::kFillOff);
}

TEST_F(Switch, AFastSwitchOnALongFrameLandsOnTheEndInsteadOfOvershooting) {
    // Speed times frame time is 50 * 0.5 = 25, so a step in proportion to it would go far past the
    // end unless it were limited.
    toggle->toggleChangeSpeed = 50.f;
    world.RunFrame(0.5);  // the next routine step uses this long frame
    toggle->SetToggle(true);
    EXPECT_LE(fill->fillAmount, CustomToggle::kFillOn);
    RunUntilStill();
    EXPECT_FLOAT_EQ(fill->fillAmount, CustomToggle::kFillOn);
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(30.f, 0.f));
}

// Near 1 the limit is about 0.000001, so a difference of 0.0000005 passes and 0.00001 does not.
// Near 1000 it grows to 0.001, which lets 0.0005 pass but not 0.01. Against 0 a relative limit
// would be almost nothing, so 1e-7 passes thanks to the fixed part.
TEST(Approximately, ToleratesAMillionthOfTheMagnitudeOrAFewEpsilonsNearZero) {
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {{1.f, 1.f, true},         {1.f, 1.0000005f, true}, {1.f, 1.00001f, false},
                 {0.f, 1e-7f, true},       {0.f, 1e-5f, false},     {1000.f, 1000.0005f, true},
                 {1000.f, 1000.01f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Approximately(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    }
}

struct TwoState : UiTest {
    CustomButton* button = nullptr;
    engine::Image* image = nullptr;
    std::shared_ptr<engine::Texture> offSprite = Sprite("off");
    std::shared_ptr<engine::Texture> onSprite = Sprite("on");
    std::shared_ptr<engine::Texture> initial = Sprite("initial");
    std::vector<bool> states;
    TwoState() {
        engine::GameObject* o = ImageBox("Fav", canvas);
        image = o->GetComponent<engine::Image>();
        // A third sprite, different from the on and off ones, shows whether the button has
        // replaced the picture yet.
        image->sprite = initial;
        button = o->AddComponent<CustomButton>();
        button->targetImage = image;
        button->offSprite = offSprite;
        button->onSprite = onSprite;
        button->onStateChanged.AddListener(
            [this](const engine::Value& v) { states.push_back(*v.As<bool>()); });
    }
};

TEST_F(TwoState, StartsOnWithItsSpriteAndTwoClicksComeBack) {
    EXPECT_TRUE(button->CurrentState());
    EXPECT_EQ(image->sprite, initial);
    button->OnClicked();
    EXPECT_FALSE(button->CurrentState());
    EXPECT_EQ(image->sprite, offSprite);
    button->OnClicked();
    EXPECT_TRUE(button->CurrentState());
    EXPECT_EQ(image->sprite, onSprite);
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
}

// The toggle sends its value to three targets: the tint and the switch on its own object, and the
// hint on another. The switch is given no fill, knob or knob image, so it also has to work with
// those references unset.
constexpr const char* kWired = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                                    {"type": "GraphicRaycaster"}],
   "children": [
    {"name": "Sound", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, 400], "sizeDelta": [200, 100]}},
       {"type": "Image", "id": "soundImage"},
       {"type": "Toggle", "fields": {"isOn": false},
        "events": {"onValueChanged": [{"target": "tint", "method": "ToggleColor"},
                                      {"target": "hint", "method": "InverseSetActive"},
                                      {"target": "switch", "method": "SetToggle"}]}},
       {"type": "ColorToggle", "id": "tint",
        "fields": {"toggleImage": {"ref": "soundImage"}, "colorOff": "#808080FF",
                   "colorOn": "#00FF00FF"}},
       {"type": "CustomToggle", "id": "switch",
        "fields": {"knobHorizontalPosition": 20, "toggleChangeSpeed": 3}}]},
    {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "InverseToggle", "id": "hint"}]},
    {"name": "Fav", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, -400], "sizeDelta": [200, 100]}},
       {"type": "Image", "id": "favImage"},
       {"type": "Button", "events": {"onClick": [{"target": "fav", "method": "OnClicked"}]}},
       {"type": "CustomButton", "id": "fav", "fields": {"targetImage": {"ref": "favImage"}}}]}
  ]}]})";

struct Wired : UiTest {
    engine::GameObject* sound = nullptr;
    engine::GameObject* fav = nullptr;
    Wired() {
        RegisterWidgetComponents();
        world.Destroy(canvas);
        Frame();
        const auto roots = engine::LoadScene(world, kWired, "widgets.json", nullptr);
        EXPECT_EQ(roots.error(), "");
        sound = world.Find("Canvas/Sound");
        fav = world.Find("Canvas/Fav");
        Frame();
    }
};

TEST_F(Wired, TapsOnAToggleDriveTheColourTheInverseObjectAndTheSwitch) {
    ASSERT_NE(sound, nullptr);
    // Find passes over inactive objects, so the hint must be found before the first tap for its
    // absence afterwards to mean something.
    ASSERT_NE(world.Find("Canvas/Hint"), nullptr);
    Tap(CenterOf(sound));
    EXPECT_TRUE(sound->GetComponent<engine::Toggle>()->isOn);
    EXPECT_EQ(sound->GetComponent<engine::Image>()->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(world.Find("Canvas/Hint"), nullptr);  // deactivated
    EXPECT_TRUE(sound->GetComponent<CustomToggle>()->ToggleValue());

    Tap(CenterOf(sound));
    EXPECT_EQ(sound->GetComponent<engine::Image>()->color,
              (engine::Color{128.f / 255.f, 128.f / 255.f, 128.f / 255.f, 1}));
    EXPECT_NE(world.Find("Canvas/Hint"), nullptr);
    EXPECT_FALSE(sound->GetComponent<CustomToggle>()->ToggleValue());
}

// The button starts in the on state, so the first tap turns it off and the second brings it back.
TEST_F(Wired, ButtonClicksFlipTheTwoStateButton) {
    ASSERT_NE(fav, nullptr);
    auto* button = fav->GetComponent<CustomButton>();
    Tap(CenterOf(fav));
    EXPECT_FALSE(button->CurrentState());
    Tap(CenterOf(fav));
    EXPECT_TRUE(button->CurrentState());
}

}  // namespace
}  // namespace vireo
