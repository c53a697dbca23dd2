/*
 * Drives a world in fixed steps: a queued finger supplies touches, Frame runs them through the
 * world, and tests read the results afterwards. Tap and Drag run a frame after each change of the
 * finger. The input source and the screen size are set through static calls, so they reach beyond
 * the one scene.
 */
#pragma once
// Small user-interface scenes built in code, and a finger for them.
//
//   UiScene: a world, a 1000x2000 screen, a canvas and an event system; Box("Panel", canvas,
//   ...) adds a rectangle; Tap(point) presses and releases over two frames. UiTest is the
//   same as a GoogleTest fixture.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"

namespace engine::test {

// The tests fill this with brace lists, so the order of the fields matters. Anchors {0, 0} and {1,
// 1} with size {0, 0} fill the parent, since size is added to the span between the anchors.
struct Placement {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 position{0.f, 0.f};
    glm::vec2 size{100.f, 100.f};
    glm::vec2 pivot{0.5f, 0.5f};
};

struct UiScene {
    World world;
    // Constructed from world, so it must stay declared below it.
    InputCollector collector{world};
    QueuedInput finger;
    GameObject* canvas = nullptr;

    UiScene() {
        RegisterUiComponents();
        Input::AddSource(&finger);
        Screen::SetSize(1000, 2000);
        canvas = MakeCanvas("Canvas", 0);
        world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    }
    // The source was added by address, so it is removed here, before finger itself is destroyed.
    virtual ~UiScene() { Input::RemoveSource(&finger); }

    GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
        GameObject* c = world.CreateObject(name);
        c->AddComponent<RectTransform>();
        c->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        c->AddComponent<GraphicRaycaster>();
        return c;
    }

    GameObject* Box(const std::string& name, GameObject* parent, Placement s = {}) {
        GameObject* o = world.CreateObject(name, &parent->GetTransform());
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = s.anchorMin;
        r->anchorMax = s.anchorMax;
        r->anchoredPosition = s.position;
        r->sizeDelta = s.size;
        r->pivot = s.pivot;
        return o;
    }
    GameObject* ImageBox(const std::string& name, GameObject* parent, Placement s = {}) {
        GameObject* o = Box(name, parent, s);
        o->AddComponent<Image>();
        return o;
    }

    // Steps of 1/60 s: Frame(60) is one second.
    void Frame(int n = 1) { world.RunFrames(n, 1 / 60.0); }
    void Tap(glm::vec2 at, int fingerId = 0) {
        finger.Press(fingerId, at);
        Frame();
        finger.Release(fingerId);
        Frame();
    }
    // The finger rests at the start for one frame, then moves in equal steps and lands on the end
    // point: 300 pixels in 6 steps is 50 a frame.
    void Drag(glm::vec2 from, glm::vec2 to, int steps, int fingerId = 0) {
        finger.Press(fingerId, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            finger.Press(fingerId,
                         from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        finger.Release(fingerId);
        Frame();
    }
    static glm::vec2 CenterOf(const GameObject* o) { return RectOf(*o)->ScreenRect().Center(); }
};

struct UiTest : ::testing::Test, UiScene {};

}  // namespace engine::test
