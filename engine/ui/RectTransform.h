#pragma once
// Rectangles of the user interface. A RectTransform places its object's rectangle inside
// the parent's rectangle by anchors (fractions of the parent), a pivot (a fraction of its
// own rectangle), an anchored position (of the pivot, from the anchors' reference point) and
// a size delta (the size beyond the anchors' span). A root Canvas spans the whole screen.
//
//   auto* rt = button->AddComponent<engine::RectTransform>();
//   rt->anchorMin = {0, 0};  rt->anchorMax = {1, 0};     // stretched along the bottom edge
//   rt->pivot = {0.5f, 0};   rt->sizeDelta = {0, 180};   // 180 units high
//   rt->SetOffsetMax({0, 180});                          // the same, as an upper-right offset
//   engine::Rect r = rt->GetRect();                      // in its own space, around the pivot
//   auto corners = rt->GetWorldCorners();                // screen pixels from the bottom left
//
// The 2D model: positions and sizes live here, in user-interface units (screen pixels divided
// by the canvas's scale factor); the object's Transform contributes only its local scale
// (x and y, about the pivot), so covers and indicator dots scale as set. The Transform's
// position and rotation are not used by layout, hit tests or visibility.
#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Canvas;
class CanvasGroup;
class Graphic;
class LayoutElement;
class LayoutGroup;
class ContentSizeFitter;
class RectMask2D;
class Mask;
class GraphicRaycaster;

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float Area() const { return width > 0.f && height > 0.f ? width * height : 0.f; }
    // Inclusive of all four edges; a rectangle without area contains nothing.
    bool Contains(glm::vec2 p) const {
        return width > 0.f && height > 0.f && p.x >= x && p.y >= y && p.x <= x + width &&
               p.y <= y + height;
    }
    static Rect FromMinMax(glm::vec2 min, glm::vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    // The overlap of two rectangles (zero size when they do not meet).
    static Rect Intersect(const Rect& a, const Rect& b);
    bool operator==(const Rect&) const = default;
};

// Where a rectangle's own space lands on the screen: screen = origin + scale * local.
struct ScreenMap {
    glm::vec2 origin{0.f};
    glm::vec2 scale{1.f};
    glm::vec2 Apply(glm::vec2 local) const { return origin + scale * local; }
    glm::vec2 Inverse(glm::vec2 screen) const;
    Rect Apply(const Rect& local) const;
};

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Alignment of text and of a layout group's children.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

// The user-interface components of one object, looked up once and kept until the object's
// component list changes.
struct UiParts {
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    LayoutElement* element = nullptr;
    LayoutGroup* layoutGroup = nullptr;
    ContentSizeFitter* fitter = nullptr;
    RectMask2D* mask = nullptr;
    Mask* shapeMask = nullptr;
    GraphicRaycaster* raycaster = nullptr;
};

class RectTransform;
// An object's parts: through its rect transform's cache when it has one (`rect`), else
// looked up now.
UiParts UiPartsOf(const GameObject& o, const RectTransform* rect);

class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.f, 0.f};
    glm::vec2 sizeDelta{100.f, 100.f};
    glm::vec2 pivot{0.5f, 0.5f};

    // The lower-left corner's offset from the lower-left anchor, and the upper-right
    // corner's offset from the upper-right anchor. Setting one keeps the other corner.
    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.f) - pivot); }
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);
    // Makes the rectangle `size` units long on the axis, keeping anchors and pivot.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchors the rectangle to one parent edge, `inset` units in, `size` units long.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // The rectangle in its own space (origin at the pivot), from the parent's rectangle now.
    Rect GetRect() const;
    // The rectangle on the screen, in pixels from the bottom-left corner (scales included).
    Rect ScreenRect() const;
    // The corners on the screen: lower left, upper left, upper right, lower right.
    std::array<glm::vec2, 4> GetWorldCorners() const;
    // Screen pixels to and from this rectangle's own space.
    glm::vec2 ScreenToLocal(glm::vec2 screen) const;
    glm::vec2 LocalToScreen(glm::vec2 local) const;
    // Under a canvas (only then does it reach the screen).
    bool IsOnCanvas() const;

    const UiParts& Parts() const;

    // The indices of the object's active children, in child order; remembered while the
    // object's ChildrenVersion stays the same, so an unchanged list costs no look at them.
    const std::vector<std::uint32_t>& ActiveChildren() const;

    static void Describe(TypeBuilder<RectTransform>& t);

private:
    friend struct LayoutPass;
    // Sizes reported to a parent layout group (per axis), filled by the layout pass.
    float layoutMin_[2] = {0.f, 0.f};
    float layoutPreferred_[2] = {0.f, 0.f};
    float layoutFlexible_[2] = {0.f, 0.f};
    bool layoutIgnored_ = false;  // its LayoutElement ignores layout (as of the last pass)
    mutable UiParts parts_;
    mutable std::size_t partsCount_ = 0;
    mutable ObjectHandle partsLast_;
    // ActiveChildren's memory: the indices and the ChildrenVersion they were read at.
    mutable std::vector<std::uint32_t> activeChildren_;
    mutable std::uint32_t childrenSeen_ = 0;
    mutable bool childrenKnown_ = false;
};

// The rectangle component of an object (null when it has none); quicker than GetComponent.
RectTransform* RectOf(const GameObject& object);

}  // namespace engine
