/*
 * Turns drags, leftover velocity and normalized positions into the content's anchored position.
 * GetBounds brings viewport and content into one space, and CalculateOffset measures how far the
 * content is from covering the viewport. During a drag OnDrag places the content straight from the
 * pointer and LateUpdate estimates a velocity from the movement; after the drag LateUpdate spends
 * that velocity or springs the content back. LateUpdate also raises onValueChanged, by comparing
 * the position with the one it last saw, so it reports moves made by other code too.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UiNode.h"

namespace engine {
namespace {

// Shortens an overshoot to the distance actually shown, keeping its sign; the result approaches
// viewSize however far the finger goes. For a view of 100 and an overshoot of 100 it is (1 - 1 /
// 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    return (1.f - 1.f / (std::abs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0.f ? -1.f : 1.f);
}

// A critically damped spring towards `target` (as game engines' SmoothDamp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // Keeps the division below finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // A step that lands past the target is put onto it, and the speed becomes 0, so the spring
    // does not swing around the edge.
    if ((target - current > 0.f) == (output > target)) {
        output = target;
        speed = dt > 0.f ? (output - target) / dt : 0.f;
    }
    return output;
}

Rect ToLocal(const ScreenMap& map, const Rect& screen) {
    // A negative scale swaps the corners, hence the min and max below.
    const glm::vec2 a = map.Inverse(screen.Min());
    const glm::vec2 b = map.Inverse(screen.Max());
    return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

}  // namespace

const RectTransform* ScrollRect::ViewRect() const {
    if (const RectTransform* v = viewport.Get()) return v;
    return RectOf(GetGameObject());
}

// Returns false and leaves `b` untouched without content, a viewport rectangle or a parent of the
// content. Both rectangles go through screen pixels, because viewport and content may sit under
// different parents with different scales.
bool ScrollRect::GetBounds(Bounds& b) const {
    const RectTransform* c = content.Get();
    const RectTransform* v = ViewRect();
    if (!c || !v) return false;
    const GameObject* parent = c->GetGameObject().Parent();
    if (!parent) return false;
    const ScreenMap map = ComputeNode(*parent).map;
    b.view = ToLocal(map, ComputeNode(v->GetGameObject()).ScreenRect());
    b.content = ToLocal(map, ComputeNode(c->GetGameObject()).ScreenRect());
    // Content smaller than the viewport counts as the viewport's size, grown around the
    // content's pivot.
    for (int a = 0; a < 2; ++a) {
        // With a view 100 high, content 60 high and pivot.y 1, the excess of 40 is added entirely
        // below, so a short list counts as resting at the top.
        const float excess = b.view.Size()[a] - b.content.Size()[a];
        if (excess <= 0.f) continue;
        if (a == 0) {
            b.content.x -= excess * c->pivot.x;
            b.content.width += excess;
        } else {
            b.content.y -= excess * c->pivot.y;
            b.content.height += excess;
        }
    }
    return true;
}

// The correction to add once the content has moved by `delta`; zero while it covers the view. For
// a view from 0 to 100 and content from -20 to 180, a delta of 30 puts the left edge at 10, so
// offset.x is -10. GetBounds makes the content at least as large as the view, so the two edges of
// an axis do not both show a gap; the 0.001 tolerance absorbs rounding.
glm::vec2 ScrollRect::CalculateOffset(const Bounds& b, glm::vec2 delta) const {
    glm::vec2 offset{0.f};
    if (movementType == MovementType::Unrestricted) return offset;
    const glm::vec2 min = b.content.Min() + delta;
    const glm::vec2 max = b.content.Max() + delta;
    if (horizontal) {
        const float maxOffset = b.view.Max().x - max.x;
        const float minOffset = b.view.Min().x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = b.view.Max().y - max.y;
        const float minOffset = b.view.Min().y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

glm::vec2 ScrollRect::ContentPosition() const {
    const RectTransform* c = content.Get();
    return c ? c->anchoredPosition : glm::vec2(0.f);
}

// An axis that is switched off keeps its present value. Nothing is clamped here; callers apply
// CalculateOffset first where they need it.
void ScrollRect::SetContentPosition(glm::vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    c->anchoredPosition = p;
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return {0.f, 0.f};
    glm::vec2 n{0.f};
    for (int a = 0; a < 2; ++a) {
        const float hidden = b.content.Size()[a] - b.view.Size()[a];
        // Nothing is hidden on this axis, so the division below is avoided and the answer is one
        // end or the other.
        if (hidden <= 0.001f) {
            n[a] = b.view.Min()[a] > b.content.Min()[a] ? 1.f : 0.f;
        } else {
            n[a] = (b.view.Min()[a] - b.content.Min()[a]) / hidden;
        }
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    SetNormalizedAxis(0, p.x);
    SetNormalizedAxis(1, p.y);
}

// Unlike SetContentPosition, this also moves an axis that is switched off, and `value` is not
// clamped to 0..1.
void ScrollRect::SetNormalizedAxis(int axis, float value) {
    RectTransform* c = content.Get();
    Bounds b;
    if (!c || !GetBounds(b)) return;
    const float hidden = b.content.Size()[axis] - b.view.Size()[axis];
    // With the view starting at 0, 200 units hidden and a value of 0.25, the content's lower edge
    // belongs at -50. Adding the difference to the present position works for any anchors and
    // pivot.
    const float wantedMin = b.view.Min()[axis] - value * hidden;
    c->anchoredPosition[axis] += wantedMin - b.content.Min()[axis];
    velocity[axis] = 0.f;
}

glm::vec2 ScrollRect::PointerLocal(glm::vec2 screen) const {
    const RectTransform* c = content.Get();
    const GameObject* parent = c ? c->GetGameObject().Parent() : nullptr;
    return parent ? ComputeNode(*parent).map.Inverse(screen) : screen;
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    dragging_ = true;
    velocity = {0.f, 0.f};
    // From where the finger went down: the content follows it exactly, threshold included.
    pointerStart_ = PointerLocal(e.pressPosition);
    // Stays after the drag ends; HorizontalScrollSnap reads it through DragStartPosition.
    contentStart_ = ContentPosition();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_ || !content) return;
    // Computed from the start of the drag rather than added up per event, so the rubber band's
    // shortening does not accumulate.
    glm::vec2 position = contentStart_ + (PointerLocal(e.position) - pointerStart_);
    Bounds b;
    if (GetBounds(b)) {
        // The bounds were measured at the present position, so the delta is taken from there.
        const glm::vec2 offset = CalculateOffset(b, position - ContentPosition());
        position += offset;
        // The correction has put the content on the edge; elastic movement gives part of the
        // overshoot back. An offset of -10 in a view of 100 leaves it about 5.2 past the edge.
        if (movementType == MovementType::Elastic) {
            if (offset.x != 0.f) position.x -= RubberDelta(offset.x, b.view.width);
            if (offset.y != 0.f) position.y -= RubberDelta(offset.y, b.view.height);
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {0.f, 0.f};
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = GetTime().UnscaledDeltaTime();
    Bounds b;
    const bool bounded = GetBounds(b);
    const glm::vec2 offset = bounded ? CalculateOffset(b, {0.f, 0.f}) : glm::vec2(0.f);
    if (!dragging_ && dt > 0.f && (offset != glm::vec2(0.f) || velocity != glm::vec2(0.f))) {
        glm::vec2 position = ContentPosition();
        for (int a = 0; a < 2; ++a) {
            // Past an edge the spring takes over from inertia, separately for each axis.
            if (movementType == MovementType::Elastic && offset[a] != 0.f) {
                float speed = velocity[a];
                position[a] =
                    SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                if (std::abs(speed) < 1.f) speed = 0.f;
                velocity[a] = speed;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate: at 0.135, two steps
                // of half a second leave 0.367 * 0.367, the same 0.135 as one step of a second.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[a]) < 1.f) velocity[a] = 0.f;
                position[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0.f;
            }
        }
        // `b` dates from before this move, so the move is passed as the delta.
        if (movementType == MovementType::Clamped && bounded)
            position += CalculateOffset(b, position - ContentPosition());
        SetContentPosition(position);
    }
    // Blends in the newest speed by a share of dt * 10, 20% for a 0.02 second frame, which evens
    // out jerky input. It must run before previousPosition_ is updated below.
    if (dragging_ && inertia && dt > 0.f && hasPrevious_) {
        const glm::vec2 fresh = (ContentPosition() - previousPosition_) / dt;
        velocity += (fresh - velocity) * std::min(1.f, dt * 10.f);
    }
    const glm::vec2 now = ContentPosition();
    // The first pass only records the position; there is no earlier one to report a change from.
    if (!hasPrevious_ || now != previousPosition_) {
        const bool notify = hasPrevious_;
        previousPosition_ = now;
        hasPrevious_ = true;
        if (notify) onValueChanged.Invoke(Value(NormalizedPosition()));
    }
}

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("onValueChanged", &ScrollRect::onValueChanged)
        .Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
        .Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
        .Method("StopMovement", &ScrollRect::StopMovement);
}

}  // namespace engine
