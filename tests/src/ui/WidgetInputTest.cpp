// Widgets that meet input and the device: the touch filter for the 3D scene, link buttons,
// the spinner, the screen label that follows a 3D point, and the notch overlays.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/device/LinkHandler.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Selectable.h"
#include "src/ui/IPhoneXOverlay.h"
#include "src/ui/InputUiFilter.h"
#include "src/ui/OpenUrl.h"
#include "src/ui/Spinner.h"
#include "src/ui/ThreeDAnchoredUI.h"
#include "src/ui/ViewportCamera.h"
#include "src/ui/WidgetRegister.h"
#include "tests/engine/ui/UiTestKit.h"

namespace vireo {
namespace {

using engine::test::UiTest;

// A button in the middle of the screen (400..600 x 900..1100) and empty screen elsewhere.
struct Filter : UiTest {
    InputUiFilter* filter = nullptr;
    std::vector<glm::vec2> passed;
    const glm::vec2 onButton{500, 1000};
    const glm::vec2 away{500, 300};
    Filter() {
        ImageBox("Start", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}})
            ->AddComponent<engine::Button>();
        filter = world.CreateObject("Content")->AddComponent<InputUiFilter>();
        filter->OnSuccessInputFilter.AddListener(
            [this](const engine::Value& v) { passed.push_back(*v.As<glm::vec2>()); });
        Frame();
    }
    // Runs a frame with the queued touches, then filters them as a pointer event would.
    void FrameAndFilter(glm::vec2 position) {
        // The frame has to come first: it turns the queued presses and releases into the current
        // touches with their phases, which the filter then reads.
        Frame();
        filter->ProcessInput(position);
    }
};

TEST_F(Filter, TouchesOnTheInterfaceDoNotPassThrough) {
    finger.Press(0, onButton);
    FrameAndFilter(onButton);  // began
    finger.Release(0);
    FrameAndFilter(onButton);  // ended
    EXPECT_TRUE(passed.empty());
}

// Three calls leave two positions, one for the press and one for the release. No finger changes
// before the second call, so its touch is neither beginning nor ending.
TEST_F(Filter, TouchesAwayFromTheInterfacePassWhenTheyBeginAndEnd) {
    finger.Press(0, away);
    FrameAndFilter(away);  // began
    FrameAndFilter(away);  // stationary: nothing
    finger.Release(0);
    FrameAndFilter(away);  // ended
    EXPECT_EQ(passed, (std::vector<glm::vec2>{away, away}));
}

// Three fingers go down in the same frame, and a single call to ProcessInput looks at them all.
// Two are on empty screen and one is on the button, so the event comes twice.
TEST_F(Filter, EachQualifyingTouchRaisesTheEventOnce) {
    finger.Press(0, away);
    finger.Press(1, {100, 100});
    finger.Press(2, onButton);
    FrameAndFilter(away);
    EXPECT_EQ(passed.size(), 2u);
}

TEST_F(Filter, TheBindableFormUsesTheFirstTouch) {
    filter->ProcessCurrentInput();  // no touches
    EXPECT_TRUE(passed.empty());
    // Finger 3 is the sole touch, so "first" means the first one present, not the finger with
    // index 0.
    finger.Press(3, {120, 240});
    Frame();
    filter->ProcessCurrentInput();
    EXPECT_EQ(passed, std::vector<glm::vec2>{glm::vec2(120, 240)});
}

// Two buttons whose clicks reach an OpenUrl on the same object by its id, one through OpenLink and
// the other through Trigger, so both methods are covered. They sit 300 units above and below the
// middle, so a tap on one misses the other. The json delimiter is needed because the script
// address ends in a parenthesis followed by a quote, which would close a plain raw string early.
constexpr const char* kLinks = R"json({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                                    {"type": "GraphicRaycaster"}],
   "children": [
    {"name": "Call", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [300, 100]}},
       {"type": "Image"},
       {"type": "Button", "events": {"onClick": [{"target": "call", "method": "OpenLink"}]}},
       {"type": "OpenUrl", "id": "call", "fields": {"URL": "tel:+390212345"}}]},
    {"name": "Script", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [300, 100]}},
       {"type": "Image"},
       {"type": "Button", "events": {"onClick": [{"target": "bad", "method": "Trigger"}]}},
       {"type": "OpenUrl", "id": "bad", "fields": {"URL": "javascript:alert(1)"}}]}
  ]}]})json";

struct Links : UiTest {
    Links() {
        engine::LinkHandler::SetHeadless(true);
        RegisterWidgetComponents();
        // The scene brings its own canvas. The one from the base fixture goes first, with a frame
        // to finish the removal, so that the taps meet the loaded buttons alone.
        world.Destroy(canvas);
        Frame();
        const auto roots = engine::LoadScene(world, kLinks, "links.json", nullptr);
        // An empty error text means the scene loaded. ASSERT macros cannot be used in a
        // constructor, so a failure is recorded here and the test body still runs.
        EXPECT_EQ(roots.error(), "");
        Frame();
    }
};

// The refused address must leave the list at one entry and be named in a warning. OpenedUrls is
// static, so the exact comparison also depends on the list being empty when the test starts.
TEST_F(Links, TappedLinksOpenAllowedAddressesOnly) {
    engine::LogCapture log;
    Tap(CenterOf(world.Find("Canvas/Call")));
    EXPECT_EQ(engine::LinkHandler::OpenedUrls(), std::vector<std::string>{"tel:+390212345"});
    Tap(CenterOf(world.Find("Canvas/Script")));
    EXPECT_EQ(engine::LinkHandler::OpenedUrls().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "javascript:alert(1)"));
}

// One second at 90 degrees per second gives 90. At half time scale the next 60 frames count as
// half a second and add 45, which gives 135. The tolerance takes up the rounding of many small
// turns.
TEST(SpinnerTurns, ByItsRatePerScaledSecond) {
    engine::World world;
    auto* spinner = world.CreateObject("Spinner")->AddComponent<Spinner>();
    spinner->EulersPerSecond = {0.f, 0.f, 90.f};
    world.RunFrames(60, 1 / 60.0);
    EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().z, 90.f, 0.01f);
    world.GetTime().SetTimeScale(0.5f);
    world.RunFrames(60, 1 / 60.0);
    EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().z, 135.f, 0.01f);
}

// A 1000x2000 screen (aspect 0.5) seen by a camera with a vertical field of view of 90.
struct Anchored : UiTest {
    ViewportCamera* camera = nullptr;
    engine::GameObject* pin = nullptr;
    engine::GameObject* label = nullptr;
    Anchored() {
        camera = world.CreateObject("Camera")->AddComponent<ViewportCamera>();
        // At 90 degrees the visible half height equals the depth, as tan 45 is 1, and the aspect
        // of 0.5 makes the half width half the depth.
        camera->fieldOfView = 90.f;
        pin = world.CreateObject("Pin");
        label = Box("Label", canvas);
        label->AddComponent<ThreeDAnchoredUI>()->anchorTransform = pin;
    }
    glm::vec2 Anchor() const { return engine::RectOf(*label)->anchorMin; }
};

// Viewport x and y run from 0 to 1 across the screen. z is the depth along the view, not the
// distance: the point (2.5, 5, 5) is 7.5 away but gives 5. At depth 5 the view is 5 wide and 10
// high, so (-1.25, -2.5, 5) gives x = 0.5 - 1.25 / 5 = 0.25 and y = 0.5 - 2.5 / 10 = 0.25.
TEST_F(Anchored, TheCameraMapsWorldPointsToTheViewport) {
    struct Case {
        glm::vec3 camPos, camEuler, point, expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {{0, 0, 0}, {0, 0, 0}, {2.5f, 5, 5}, {1, 1, 5}},
        {{0, 0, 0}, {0, 0, 0}, {-1.25f, -2.5f, 5}, {0.25f, 0.25f, 5}},
        {{0, 0, -10}, {0, 90, 0}, {10, 0, -10}, {0.5f, 0.5f, 10}},  // looking along +x
        {{0, 0, -10}, {0, 90, 0}, {10, 0, -5}, {0.f, 0.5f, 10}},    // +z is to its left
    };
    for (const Case& c : cases) {
        camera->GetTransform().SetPosition(c.camPos);
        camera->GetTransform().SetEulerAngles(c.camEuler);
        const glm::vec3 v = camera->WorldToViewportPoint(c.point);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4);
    }
}

TEST_F(Anchored, TheLabelFollowsThePointAndStaysUpright) {
    EXPECT_EQ(ViewportCamera::Main.Get(), camera);
    pin->GetTransform().SetPosition({-1.25f, -2.5f, 5});
    Frame();
    EXPECT_NEAR(Anchor().x, 0.25f, 1e-4);
    EXPECT_NEAR(Anchor().y, 0.25f, 1e-4);
    EXPECT_EQ(engine::RectOf(*label)->anchorMax, Anchor());

    camera->GetTransform().SetEulerAngles({20, 35, 15});
    Frame();
    // The expected rotation undoes the camera's pitch of 20 and roll of 15 but leaves out its yaw
    // of 35.
    const glm::quat expected = glm::inverse(engine::EulerDegreesToQuat({20, 0, 15}));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(label->GetTransform().Rotation(), expected)), 1.f, 1e-4);
}

TEST_F(Anchored, WithoutAMainCameraTheLabelStays) {
    world.Destroy(&camera->GetGameObject());
    // This frame lets the camera go before the anchors are set by hand; the next one then shows
    // what the label does without a main camera.
    Frame();
    engine::RectOf(*label)->anchorMin = engine::RectOf(*label)->anchorMax = {0.1f, 0.9f};
    Frame();
    EXPECT_EQ(Anchor(), glm::vec2(0.1f, 0.9f));
}

struct Notch : UiTest {
    IPhoneXOverlay* manager = nullptr;
    engine::Image* frame = nullptr;
    engine::Image* safe = nullptr;
    engine::Image* danger = nullptr;
    engine::Canvas* landscape = nullptr;
    engine::Canvas* portrait = nullptr;
    Notch() {
        // The manager has to exist before the parts, because Follow and FollowCanvas store its
        // pointer in each of them.
        manager = world.CreateObject("Overlay")->AddComponent<IPhoneXOverlay>();
        manager->frameColor = {1, 1, 1, 1};
        manager->safeColor = {0, 1, 0, 0.25f};
        manager->dangerColor = {1, 0, 0, 0.25f};
        frame = Follow<IPhoneXOverlayFrameComponent>("Frame");
        safe = Follow<IPhoneXOverlaySafeComponent>("Safe");
        danger = Follow<IPhoneXOverlayDangerComponent>("Danger");
        landscape = FollowCanvas<IPhoneXOverlayLandscapeComponent>("Landscape");
        portrait = FollowCanvas<IPhoneXOverlayPortraitComponent>("Portrait");
    }
    template <class C>
    engine::Image* Follow(const std::string& name) {
        engine::GameObject* o = ImageBox(name, canvas);
        auto* c = o->AddComponent<C>();
        c->overlayManager = manager;
        c->imageDisplay = o->GetComponent<engine::Image>();
        return o->GetComponent<engine::Image>();
    }
    template <class C>
    engine::Canvas* FollowCanvas(const std::string& name) {
        engine::GameObject* o = MakeCanvas(name, 5);
        auto* c = o->AddComponent<C>();
        c->overlayManager = manager;
        c->canvas = o->GetComponent<engine::Canvas>();
        return c->canvas.Get();
    }
};

TEST_F(Notch, OverlayPartsFollowTheManagerEveryFrame) {
    // The flags not set here have to start as false, since the frame, danger and landscape parts
    // are expected to be off.
    manager->showSafeArea = true;
    manager->portraitOvelay = true;
    Frame();
    EXPECT_FALSE(frame->Enabled());
    EXPECT_TRUE(safe->Enabled());
    EXPECT_FALSE(danger->Enabled());
    EXPECT_EQ(safe->color, manager->safeColor);
    EXPECT_EQ(danger->color, manager->dangerColor);
    EXPECT_EQ(frame->color, manager->frameColor);
    EXPECT_FALSE(landscape->Enabled());
    EXPECT_TRUE(portrait->Enabled());

    // Each flag is turned the other way and one colour changes, so a part that read the manager
    // once at its start would be caught.
    manager->showSafeArea = false;
    manager->showFrame = manager->showDangerArea = manager->landscapeOverlay = true;
    manager->portraitOvelay = false;
    manager->dangerColor = {1, 0, 1, 0.5f};
    Frame();
    EXPECT_TRUE(frame->Enabled());
    EXPECT_FALSE(safe->Enabled());
    EXPECT_TRUE(danger->Enabled());
    EXPECT_EQ(danger->color, (engine::Color{1, 0, 1, 0.5f}));
    EXPECT_TRUE(landscape->Enabled());
    EXPECT_FALSE(portrait->Enabled());
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// Scene files name types, fields and methods as text, which the compiler cannot check. Looking the
// names up here makes a renamed or unregistered one fail.
TEST(WidgetRegistry, EveryWidgetIsDescribedForScenes) {
    RegisterWidgetComponents();
    RegisterWidgetComponents();  // again: nothing changes
    struct Case {
        const char* type;
        const char* field;   // a configured field ("" for none)
        const char* method;  // a bindable method ("" for none)
    } cases[] = {
        {"CustomToggle", "toggleChangeSpeed", "SetToggle"},
        {"CustomButton", "onStateChanged", "OnClicked"},
        {"ColorToggle", "colorOn", "ToggleColor"},
        {"InverseToggle", "", "InverseSetActive"},
        {"OpenUrl", "URL", "Trigger"},
        {"HorizontalSnapScrollBar", "BlobTemplate", "UpdateVisualizer"},
        {"ContentFitter", "layoutElement", ""},
        {"AspectRatioListFitter", "fitOnAxis", ""},
        {"RectFit", "fitBottom", ""},
        {"ArUiTools", "searchBarRectTransform", "UpdateArDrawableRectSize"},
        {"Spinner", "EulersPerSecond", ""},
        {"InputUiFilter", "OnSuccessInputFilter", "ProcessInput"},
        {"ViewportCamera", "fieldOfView", ""},
        {"ThreeDAnchoredUI", "anchorTransform", ""},
        {"IPhoneXOverlay", "portraitOvelay", ""},
        {"IPhoneXOverlayFrameComponent", "imageDisplay", ""},
        {"IPhoneXOverlaySafeComponent", "overlayManager", ""},
        {"IPhoneXOverlayDangerComponent", "imageDisplay", ""},
        {"IPhoneXOverlayLandscapeComponent", "canvas", ""},
        {"IPhoneXOverlayPortraitComponent", "overlayManager", ""},
    };
    for (const Case& c : cases) {
        const engine::TypeInfo* info = engine::TypeRegistry::Find(c.type);
        // A missing type ends the test because info is dereferenced next; the other checks report
        // and go on with the table.
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_TRUE(info->create) << c.type;
        if (*c.field) {
            EXPECT_NE(info->FindField(c.field), nullptr) << c.type << "." << c.field;
        }
        if (*c.method) {
            EXPECT_NE(info->FindMethod(c.method), nullptr) << c.type << "." << c.method;
        }
    }
}

}  // namespace
}  // namespace vireo
