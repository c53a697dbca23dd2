// World-space canvases: laid out in their own rectangle and touched where the event
// camera's ray meets their plane, under the screen-space canvases.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

struct WorldCanvas : test::UiTest {
    Camera* camera = nullptr;
    GameObject* board = nullptr;
    GameObject* button = nullptr;
    int clicks = 0;

    WorldCanvas() {
        GameObject* eye = world.CreateObject("Eye");
        camera = eye->AddComponent<Camera>();
        // A 4 x 3 m board, 10 m ahead, turned 40 degrees about the vertical axis: 400 x 300
        // rect units of 1 cm.
        board = MakeCanvas("Board", 0);
        auto* c = board->GetComponent<Canvas>();
        c->renderMode = RenderMode::WorldSpace;
        c->worldCamera = camera;
        RectOf(*board)->sizeDelta = {400, 300};
        Transform& t = board->GetTransform();
        t.SetLocalPosition({0.5f, 0.f, 10.f});
        t.SetLocalEulerAngles({0.f, 40.f, 0.f});
        t.SetLocalScale(glm::vec3(0.01f));
        // A 200 x 100 button whose lower-left corner is at the board's centre.
        button =
            ImageBox("Button", board, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0, 0}});
        button->AddComponent<Button>()->onClick.AddListener([this](const Value&) { ++clicks; });
        Frame();
    }
    // The screen point showing a point of the board (rect units from its centre).
    glm::vec2 OnScreen(glm::vec2 units) const {
        const glm::vec3 world = board->GetTransform().TransformPoint({units, 0.f});
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

TEST_F(WorldCanvas, TouchesHitWhereTheRayMeetsTheTiltedBoard) {
    struct Case {
        const char* name;
        glm::vec2 units;  // on the board, from its centre
        bool hitsButton;
    };
    const Case cases[] = {
        {"the button's middle", {100, 50}, true},
        {"just inside its lower-left corner", {2, 2}, true},
        {"just inside its upper-right corner", {198, 98}, true},
        {"just left of it", {-3, 50}, false},
        {"just above it", {100, 103}, false},
        {"right of it, on the board", {199, -20}, false},
        {"the board's far edge", {195, 140}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiHit hit = RaycastUi(world, OnScreen(c.units));
        EXPECT_EQ(hit.object == button, c.hitsButton);
    }
}

TEST_F(WorldCanvas, ATapClicksTheButtonAndScreenCanvasesLieOverTheBoard) {
    Tap(OnScreen({100, 50}));
    EXPECT_EQ(clicks, 1);
    // An overlay panel over that point takes the touch.
    GameObject* overlay = MakeCanvas("Overlay", -5);  // lower order, still above the board
    GameObject* panel = ImageBox("Panel", overlay, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    Frame();
    EXPECT_EQ(RaycastUi(world, OnScreen({100, 50})).object, panel);
    overlay->SetActive(false);
    // A board behind the camera is not touched.
    board->GetTransform().SetLocalPosition({0.f, 0.f, -10.f});
    Frame();
    EXPECT_EQ(RaycastUi(world, {500, 1000}).object, nullptr);
}

TEST_F(WorldCanvas, LaysOutInItsOwnRectangle) {
    GameObject* fill = ImageBox("Fill", board, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    Frame();
    EXPECT_EQ(RectOf(*fill)->GetRect().Size(), glm::vec2(400, 300));
    EXPECT_EQ(RectOf(*board)->GetRect(), (Rect{-200, -150, 400, 300}));
}

}  // namespace
}  // namespace engine
