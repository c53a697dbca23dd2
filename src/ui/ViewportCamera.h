#pragma once
// The scene's view camera as far as the user interface needs it: a perspective camera on its
// object's transform (looking along its local +z, up along +y) that maps world points to
// viewport positions (0..1 from the screen's lower-left corner) for the screen's aspect.
// The camera created last that is still alive is `Main`.
//
//   auto* cam = world.CreateObject("ARCamera")->AddComponent<vireo::ViewportCamera>();
//   cam->fieldOfView = 60;                          // vertical, in degrees
//   glm::vec3 v = vireo::ViewportCamera::Main->WorldToViewportPoint(point);
//   bool inFront = v.z > 0;                         // z: distance in front of the camera
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"

namespace vireo {

class ViewportCamera : public engine::Component {
public:
    static inline engine::Ref<ViewportCamera> Main;

    float fieldOfView = 60.f;

    // x, y: the viewport position; z: the depth in front of the camera in world units.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    float Aspect() const;

    static void Describe(engine::TypeBuilder<ViewportCamera>& t);

protected:
    void Awake() override { Main = this; }
};

}  // namespace vireo
