#pragma once
// Pointer events that the event system delivers to components: a component takes an event
// by deriving from its handler interface. The event goes to the first enabled handler found
// from the touched graphic's object upwards.
//
//   class Knob : public engine::Component, public engine::IPointerClickHandler {
//   public:
//       void OnPointerClick(const engine::PointerEventData& e) override { ... }
//   };
#include <glm/vec2.hpp>

namespace engine {

class GameObject;
class Component;

struct PointerEventData {
    int fingerId = 0;
    glm::vec2 position{0.f};          // screen pixels from the bottom-left corner
    glm::vec2 delta{0.f};             // since the last event of this finger
    glm::vec2 pressPosition{0.f};     // where the finger went down
    GameObject* hitObject = nullptr;  // the topmost graphic's object under the finger now
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// A press and a release over the same handler without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
// Drags start once the finger has moved the event system's drag threshold from its press.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

// The first active and enabled component from `from` upwards that implements H (null: none).
template <class H>
Component* FindHandler(GameObject* from);

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class H>
Component* FindHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return c.get();
        }
    }
    return nullptr;
}

}  // namespace engine
