#pragma once
// Scroll views: dragging moves the content rectangle inside the viewport (horizontally,
// vertically or both). Clamped movement keeps the content covering the viewport; elastic
// movement lets it overshoot and springs back; with inertia the content keeps moving after
// the finger lifts, slowing by the deceleration rate. Positions are in the content's parent
// space (its anchored position); normalized positions run from 0 to 1 (0: left, bottom).
//
//   auto* scroll = view->AddComponent<engine::ScrollRect>();
//   scroll->content = rows;  scroll->viewport = viewportRect;
//   scroll->horizontal = false;
//   scroll->SetVerticalNormalizedPosition(1);        // the top of the list
//   //   "events": {"onValueChanged": [...]}         // Value(glm::vec2 normalized position)
#include <glm/vec2.hpp>

#include "engine/core/BoundEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the velocity left after one second
    BoundEvent onValueChanged;        // Value(glm::vec2)

    glm::vec2 velocity{0.f};

    bool IsDragging() const { return dragging_; }
    // The content's position when the current (or last) drag began.
    glm::vec2 DragStartPosition() const { return contentStart_; }
    void StopMovement() { velocity = {0.f, 0.f}; }
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedAxis(0, x); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedAxis(1, y); }
    // The content's position (its anchored position).
    glm::vec2 ContentPosition() const;
    void SetContentPosition(glm::vec2 p);

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

    static void Describe(TypeBuilder<ScrollRect>& t);

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Rect view;     // the viewport, in the content's parent space
        Rect content;  // the content, grown to the viewport's size where smaller
    };
    bool GetBounds(Bounds& b) const;
    glm::vec2 CalculateOffset(const Bounds& b, glm::vec2 delta) const;
    void SetNormalizedAxis(int axis, float value);
    const RectTransform* ViewRect() const;
    glm::vec2 PointerLocal(glm::vec2 screen) const;

    bool dragging_ = false;
    glm::vec2 pointerStart_{0.f};
    glm::vec2 contentStart_{0.f};
    glm::vec2 previousPosition_{0.f};
    bool hasPrevious_ = false;
};

}  // namespace engine
