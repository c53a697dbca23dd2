// Touches on no graphic reach 3D objects: the main camera's ray picks the nearest collider,
// whose handlers take the press and the click as a graphic's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

class Clicks final : public Component, public IPointerClickHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerClick(const PointerEventData&) override {
        log->push_back(GetGameObject().Name());
    }
};

struct SceneTapTest : test::UiTest {
    std::vector<std::string> clicked;
    Camera* camera = nullptr;

    void SetUp() override {
        GameObject* eye = world.CreateObject("Eye");
        eye->GetTransform().SetPosition({0, 0, -10});
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
    }
    GameObject* Crate(const std::string& name, glm::vec3 at) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>();
        o->AddComponent<Clicks>()->log = &clicked;
        return o;
    }
    glm::vec2 ScreenOf(const GameObject* o) const {
        return glm::vec2(camera->WorldToScreenPoint(o->GetTransform().Position()));
    }
};

TEST_F(SceneTapTest, ATapOnNoGraphicClicksTheNearestColliderUnderIt) {
    GameObject* front = Crate("Front", {0, 0, 0});
    Crate("Behind", {0, 0, 3});
    GameObject* hidden = Crate("Hidden", {3, 0, 0});
    hidden->SetLayer(8);
    camera->cullingMask = ~(1u << 8);  // the camera does not draw layer 8
    GameObject* covered = Crate("Covered", {-3, 0, 0});
    const glm::vec2 coveredAt = ScreenOf(covered);
    ImageBox("Panel", canvas, {{0, 0}, {0, 0}, coveredAt, {100, 100}});
    Frame();

    Tap(ScreenOf(front));
    Tap(ScreenOf(hidden));
    Tap(coveredAt);  // the panel over it takes the touch
    Tap({5, 5});     // nothing there
    front->GetTransform().SetPosition({0, 3, 0});
    Tap(ScreenOf(front));  // where it is drawn now
    EXPECT_EQ(clicked, (std::vector<std::string>{"Front", "Front"}));
}

}  // namespace
}  // namespace engine
