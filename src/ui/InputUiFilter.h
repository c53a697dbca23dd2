#pragma once
// A touch filter for the 3D scene: passes a pointer position on (OnSuccessInputFilter) once
// for each current touch that begins or ends away from the user interface, so a tap on a
// button does not also reach the content behind it.
//
//   filter->OnSuccessInputFilter.AddListener([](const engine::Value& v) {
//       glm::vec2 at = *v.As<glm::vec2>(); ...
//   });
//   filter->ProcessInput(position);           // from code, with the pointer's position
//   //   bound in a scene without an argument: "ProcessInput" uses the first touch's position
#include <glm/vec2.hpp>

#include "engine/core/BoundEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class InputUiFilter : public engine::Component {
public:
    engine::BoundEvent OnSuccessInputFilter;  // InputEvent: Value(glm::vec2)

    void ProcessInput(glm::vec2 mPos);
    // The same with the position of the frame's first touch (nothing when there is none).
    void ProcessCurrentInput();

    static void Describe(engine::TypeBuilder<InputUiFilter>& t);
};

}  // namespace vireo
