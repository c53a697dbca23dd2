#pragma once
// The event system: turns the frame's touches into pointer events for the user interface.
// A touch that begins over a graphic presses the handlers found from it upwards; lifting it
// over the same click handler clicks (buttons, toggles, inputs, drop-downs); moving it past
// the drag threshold drags (scroll views, sliders) and cancels the click. A touch on no
// graphic reaches the nearest collider under it through the main camera (engine/physics), so
// 3D objects take the same handlers. One per world; a scripted run makes one when the scene
// has none.
//
//   world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
//   engine::EventSystem* events = engine::EventSystem::Current();
//   if (events->IsPointerOverGameObject(touch.fingerId)) return;   // the touch is on the UI
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class World;
struct Touch;

class EventSystem final : public Component {
public:
    // The event system created last that is still alive.
    static inline Ref<EventSystem> Instance;
    static EventSystem* Current() { return Instance.Get(); }
    // The world's event system, made on an object named "EventSystem" when it has none.
    static EventSystem& Ensure(World& world);

    int pixelDragThreshold = 10;

    GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    // Selecting another object ends the edit of a focused text input.
    void SetSelectedGameObject(GameObject* object);
    // Whether a current touch (of the finger, or any touch for -1) is over a graphic that
    // catches touches.
    bool IsPointerOverGameObject(int fingerId = -1) const;
    // Delivers this frame's touches (Update does this once per frame).
    void Process();

    static void Describe(TypeBuilder<EventSystem>& t);

protected:
    void Awake() override;
    void Update() override { Process(); }
    void OnDisable() override;

private:
    struct Pointer {
        int fingerId = 0;
        glm::vec2 pressPosition{0.f};
        glm::vec2 last{0.f};
        Ref<Component> down;   // pressed handler (IPointerDownHandler / IPointerUpHandler)
        Ref<Component> click;  // click handler under the press
        Ref<Component> drag;   // drag handler under the press
        bool dragging = false;
        bool eligibleForClick = true;
    };
    void Press(const Touch& t);
    void Move(Pointer& p, const Touch& t);
    void Release(Pointer& p, const Touch& t, bool canceled);
    Pointer* FindPointer(int fingerId);
    PointerEventData EventFor(const Pointer& p, glm::vec2 position, GameObject* hit) const;

    std::vector<Pointer> pointers_;
    Ref<GameObject> selected_;
    std::int64_t processedFrame_ = -1;
};

}  // namespace engine
