/*
 * Turns the frame's touches into press, drag, release and click calls on components. Process runs
 * once per frame and sends each touch to Press when it begins, else to Move and, at its end,
 * Release. Press looks up the handlers and stores them in a Pointer, so later calls go to those
 * components even after the finger has left them. Handlers are held as Refs and resolved just
 * before each call, because an earlier call may have disabled or destroyed them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// Gives null when the component is gone, disabled or does not implement H. The last case is
// normal: a control found through one handler interface need not have the others.
template <class H>
H* As(const Ref<Component>& c) {
    Component* p = c.Get();
    return p && p->IsActiveAndEnabled() ? dynamic_cast<H*>(p) : nullptr;
}

// What a touch is on: the topmost graphic that catches touches, else the nearest collider
// that the main camera's ray meets on a layer it draws.
GameObject* ObjectUnder(World& world, glm::vec2 screen) {
    if (GameObject* ui = RaycastUi(world, screen).object) return ui;
    const Camera* camera = Camera::Main(world);
    RaycastHit hit;
    if (!camera ||
        !Physics::Raycast(world, camera->ScreenPointToRay(screen), hit, camera->farClipPlane,
                          camera->cullingMask & Physics::kDefaultRaycastLayers))
        return nullptr;
    return &hit.collider->GetGameObject();
}

}  // namespace

EventSystem& EventSystem::Ensure(World& world) {
    if (EventSystem* e = Current(); e && &e->GetWorld() == &world) return *e;
    return *world.CreateObject("EventSystem")->AddComponent<EventSystem>();
}

void EventSystem::Awake() {
    Instance = this;
}

void EventSystem::OnDisable() {
    // Fingers down now are forgotten: their releases reach nothing.
    pointers_.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    // Selecting the focused field's own object keeps its edit going; anything else, null included,
    // ends it.
    if (InputField* focused = InputField::Focused(); focused && &focused->GetGameObject() != object)
        focused->DeactivateInputField();
    selected_ = object;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    for (const Touch& t : Input::Touches()) {
        if (fingerId >= 0 && t.fingerId != fingerId) continue;
        if (IsOverUi(GetWorld(), t.position)) return true;
    }
    return false;
}

EventSystem::Pointer* EventSystem::FindPointer(int fingerId) {
    for (Pointer& p : pointers_) {
        if (p.fingerId == fingerId) return &p;
    }
    return nullptr;
}

PointerEventData EventSystem::EventFor(const Pointer& p, glm::vec2 position,
                                       GameObject* hit) const {
    PointerEventData e;
    e.fingerId = p.fingerId;
    e.position = position;
    e.delta = position - p.last;
    e.pressPosition = p.pressPosition;
    e.hitObject = hit;
    return e;
}

void EventSystem::Process() {
    const std::int64_t frame = GetTime().FrameCount();
    // Further calls in the same frame do nothing, so no event is raised twice.
    if (frame == processedFrame_) return;
    processedFrame_ = frame;
    // Fingers that vanished without an end (the input was reset) are forgotten.
    std::erase_if(pointers_, [](const Pointer& p) { return !Input::FindTouch(p.fingerId); });
    for (const Touch& t : Input::Touches()) {
        if (t.phase == TouchPhase::Began) {
            Press(t);
            continue;
        }
        Pointer* found = FindPointer(t.fingerId);
        // The press was never recorded, or was forgotten by OnDisable: the rest of this touch is
        // ignored.
        if (!found) continue;
        // Handlers run on a copy: they may disable this system, which forgets its pointers.
        Pointer p = *found;
        const int id = t.fingerId;
        Move(p, t);
        // An ended pointer is erased before Release calls its handlers. Otherwise the copy is
        // written back only if the entry still exists, so a handler that cleared the list is not
        // undone.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            std::erase_if(pointers_, [id](const Pointer& q) { return q.fingerId == id; });
            Release(p, t, t.phase == TouchPhase::Canceled);
        } else if (Pointer* again = FindPointer(id)) {
            *again = p;
        }
    }
}

void EventSystem::Press(const Touch& t) {
    // A finger that begins again without having ended drops its old press silently, with no
    // release call.
    if (Pointer* old = FindPointer(t.fingerId)) {
        const int id = old->fingerId;
        std::erase_if(pointers_, [id](const Pointer& q) { return q.fingerId == id; });
    }
    GameObject* hit = ObjectUnder(GetWorld(), t.position);
    Pointer p;
    p.fingerId = t.fingerId;
    p.pressPosition = p.last = t.position;
    // Pressing selects the control under the finger (or nothing), which ends a text edit
    // elsewhere.
    Component* selectable = FindHandler<Selectable>(hit);
    SetSelectedGameObject(selectable ? &selectable->GetGameObject() : nullptr);
    p.down = FindHandler<IPointerDownHandler>(hit);
    // A control that handles just the release is still remembered, and gets its OnPointerUp.
    if (!p.down) p.down = FindHandler<IPointerUpHandler>(hit);
    p.click = FindHandler<IPointerClickHandler>(hit);
    p.drag = FindHandler<IDragHandler>(hit);
    // Stored before the handler runs, so that a handler disabling this system clears this press
    // too.
    pointers_.push_back(p);
    const PointerEventData e = EventFor(p, t.position, hit);
    if (auto* h = As<IPointerDownHandler>(p.down)) h->OnPointerDown(e);
}

void EventSystem::Move(Pointer& p, const Touch& t) {
    if (t.position == p.last) return;
    GameObject* hit = nullptr;
    bool hitKnown = false;
    // The raycast is put off until an event needs it and done at most once per move.
    auto currentHit = [&] {
        if (!hitKnown) hit = ObjectUnder(GetWorld(), t.position), hitKnown = true;
        return hit;
    };
    if (!p.dragging && p.drag) {
        const glm::vec2 d = t.position - p.pressPosition;
        const float threshold = static_cast<float>(std::max(0, pixelDragThreshold));
        // Measured from the press, in squares to avoid a root: with a threshold of 10, a shift of
        // 6 and 8 gives 100 and starts the drag.
        if (d.x * d.x + d.y * d.y >= threshold * threshold) {
            p.dragging = true;
            // The drag takes over the press: a control other than the dragged one is let go.
            if (p.click != p.drag) p.eligibleForClick = false;
            if (p.down && p.down != p.drag) {
                if (auto* up = As<IPointerUpHandler>(p.down))
                    up->OnPointerUp(EventFor(p, t.position, currentHit()));
                p.down = nullptr;
            }
            PointerEventData e = EventFor(p, t.position, currentHit());
            // The drag begins with no movement; OnDrag follows in this same call and carries the
            // delta since the last position.
            e.delta = {0.f, 0.f};
            if (auto* h = As<IBeginDragHandler>(p.drag)) h->OnBeginDrag(e);
        }
    }
    if (p.dragging && t.position != p.last) {
        if (auto* h = As<IDragHandler>(p.drag)) h->OnDrag(EventFor(p, t.position, currentHit()));
    }
    p.last = t.position;
}

void EventSystem::Release(Pointer& p, const Touch& t, bool canceled) {
    GameObject* hit = ObjectUnder(GetWorld(), t.position);
    // Move has already brought p.last to this position, so delta is zero here.
    const PointerEventData e = EventFor(p, t.position, hit);
    if (auto* h = As<IPointerUpHandler>(p.down)) h->OnPointerUp(e);
    // A click needs the finger to lift over the same click handler it pressed; a cancelled touch
    // gets its release and end of drag but no click.
    if (!canceled && p.eligibleForClick && p.click &&
        FindHandler<IPointerClickHandler>(hit) == p.click.Get()) {
        if (auto* h = As<IPointerClickHandler>(p.click)) h->OnPointerClick(e);
    }
    if (p.dragging) {
        if (auto* h = As<IEndDragHandler>(p.drag)) h->OnEndDrag(e);
    }
}

void EventSystem::Describe(TypeBuilder<EventSystem>& t) {
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

}  // namespace engine
