/*
 * Turns anchors, pivots, offsets and scales into rectangles and screen positions for
 * user-interface objects. A node holds an object's rectangle around its own pivot and the map from
 * those units to the screen. ComputeNode builds one by recursing to the top of the hierarchy and
 * coming back down through RootCanvasNode and ChildNode, and the rectangle, corner and point
 * queries all read that result. Nodes are not cached, so each query pays for the depth of the
 * object; only the component lookup and the active child list are kept between calls.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiNode.h"

namespace engine {

Rect Rect::Intersect(const Rect& a, const Rect& b) {
    const glm::vec2 lo = glm::max(a.Min(), b.Min());
    const glm::vec2 hi = glm::min(a.Max(), b.Max());
    // Rectangles that merely share an edge count as disjoint, and the result then has zero size
    // instead of a negative one.
    if (hi.x <= lo.x || hi.y <= lo.y) return {lo.x, lo.y, 0.f, 0.f};
    return FromMinMax(lo, hi);
}

glm::vec2 ScreenMap::Inverse(glm::vec2 screen) const {
    const glm::vec2 d = screen - origin;
    // An axis scaled to zero has no inverse, so it gives 0 instead of dividing by zero.
    return {scale.x != 0.f ? d.x / scale.x : 0.f, scale.y != 0.f ? d.y / scale.y : 0.f};
}

Rect ScreenMap::Apply(const Rect& local) const {
    const glm::vec2 a = Apply(local.Min());
    const glm::vec2 b = Apply(local.Max());
    // A negative scale swaps the mapped corners, so they are sorted again to keep width and height
    // from going negative.
    return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, raising the
// x offset by 10 cuts the width by 10 and moves the pivot by 5, so the left edge moves 10 and the
// right edge stays.
void RectTransform::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (glm::vec2(1.f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

// The anchors already contribute their share of the parent's size, so sizeDelta stores only the
// rest. In a parent 400 wide with anchors at 0.25 and 0.75, a size of 300 stores 300 - 200 = 100.
// Without a parent that share is 0.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const int a = static_cast<int>(axis);
    const GameObject* parent = GetGameObject().Parent();
    const float parentSize = parent ? ComputeNode(*parent).rect.Size()[a] : 0.f;
    sizeDelta[a] = size - parentSize * (anchorMax[a] - anchorMin[a]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const int a = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = end ? 1.f : 0.f;
    anchorMin[a] = anchorMax[a] = anchor;
    sizeDelta[a] = size;
    // The position is that of the pivot, measured from the chosen edge. For the right edge with
    // inset 10, size 100 and pivot 0.5 it is -10 - 50 = -60, which puts the right side 10 inside
    // the parent.
    anchoredPosition[a] = end ? -inset - size * (1.f - pivot[a]) : inset + size * pivot[a];
}

Rect RectTransform::GetRect() const {
    return ComputeNode(GetGameObject()).rect;
}

Rect RectTransform::ScreenRect() const {
    return ComputeNode(GetGameObject()).ScreenRect();
}

std::array<glm::vec2, 4> RectTransform::GetWorldCorners() const {
    const UiNode n = ComputeNode(GetGameObject());
    const Rect& r = n.rect;
    // Lower left, upper left, upper right, lower right. Unlike ScreenRect, the corners are not
    // sorted again under a negative scale.
    return {n.map.Apply(r.Min()), n.map.Apply(glm::vec2(r.x, r.y + r.height)), n.map.Apply(r.Max()),
            n.map.Apply(glm::vec2(r.x + r.width, r.y))};
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screen) const {
    return ComputeNode(GetGameObject()).map.Inverse(screen);
}

glm::vec2 RectTransform::LocalToScreen(glm::vec2 local) const {
    return ComputeNode(GetGameObject()).map.Apply(local);
}

bool RectTransform::IsOnCanvas() const {
    return ComputeNode(GetGameObject()).onCanvas;
}

namespace {

// The first component of each kind wins, whether or not it is enabled, so callers check Enabled
// themselves.
UiParts CollectParts(const std::vector<std::unique_ptr<Component>>& list) {
    UiParts parts;
    for (const auto& c : list) {
        Component* p = c.get();
        if (!parts.canvas) parts.canvas = dynamic_cast<Canvas*>(p);
        if (!parts.group) parts.group = dynamic_cast<CanvasGroup*>(p);
        if (!parts.graphic) parts.graphic = dynamic_cast<Graphic*>(p);
        if (!parts.element) parts.element = dynamic_cast<LayoutElement*>(p);
        if (!parts.layoutGroup) parts.layoutGroup = dynamic_cast<LayoutGroup*>(p);
        if (!parts.fitter) parts.fitter = dynamic_cast<ContentSizeFitter*>(p);
        if (!parts.mask) parts.mask = dynamic_cast<RectMask2D*>(p);
        if (!parts.shapeMask) parts.shapeMask = dynamic_cast<Mask*>(p);
        if (!parts.raycaster) parts.raycaster = dynamic_cast<GraphicRaycaster*>(p);
    }
    return parts;
}

}  // namespace

UiParts UiPartsOf(const GameObject& o, const RectTransform* rect) {
    // The rectangle must be the object's own, since its cached parts are returned without looking
    // at the object.
    return rect ? rect->Parts() : CollectParts(o.Components());
}

const UiParts& RectTransform::Parts() const {
    const auto& list = GetGameObject().Components();
    const ObjectHandle last = list.empty() ? ObjectHandle{} : list.back()->Handle();
    // The count alone would miss the last component being replaced by another, so its handle is
    // compared too. The returned reference is to the cache, which a later rescan overwrites.
    if (list.size() == partsCount_ && last == partsLast_) return parts_;
    parts_ = CollectParts(list);
    partsCount_ = list.size();
    partsLast_ = last;
    return parts_;
}

// Holds indices into Children(), not pointers. The list is rebuilt only when ChildrenVersion
// changes, so that version has to move when a child's active state does, not just when children
// are added or removed.
const std::vector<std::uint32_t>& RectTransform::ActiveChildren() const {
    const GameObject& self = GetGameObject();
    if (childrenKnown_ && childrenSeen_ == self.ChildrenVersion()) return activeChildren_;
    const auto& children = self.Children();
    activeChildren_.clear();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->ActiveInHierarchy())
            activeChildren_.push_back(static_cast<std::uint32_t>(i));
    }
    childrenSeen_ = self.ChildrenVersion();
    childrenKnown_ = true;
    return activeChildren_;
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
}

RectTransform* RectOf(const GameObject& object) {
    // Exact type checks (RectTransform is final); this runs for every object of every layout
    // pass and hit test. The type's identity is compared by address first (one per program
    // when linked statically); the name comparison is the fallback where it is not.
    const auto& list = object.Components();
    const std::type_info& want = typeid(RectTransform);
    for (const auto& c : list) {
        if (&typeid(*c) == &want) return static_cast<RectTransform*>(c.get());
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (typeid(*list[i]) == want) return static_cast<RectTransform*>(list[i].get());
    }
    return nullptr;
}

// ---- nodes ------------------------------------------------------------------------------

UiNode RootCanvasNode(const Canvas& canvas, const RectTransform* rect) {
    // The map keeps its defaults here, because hit tests bring the point into the canvas's plane
    // before they walk it.
    if (canvas.renderMode == RenderMode::WorldSpace) {
        // Its own rectangle, in its own plane: rect units around the pivot.
        const glm::vec2 size = rect ? glm::max(rect->sizeDelta, glm::vec2(0.f)) : glm::vec2(100.f);
        const glm::vec2 pivot = rect ? rect->pivot : glm::vec2(0.5f);
        UiNode n;
        n.onCanvas = true;
        n.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        return n;
    }
    const glm::vec2 screen = Canvas::ScreenSize();
    const float s = canvas.ScaleFactor();
    const glm::vec2 pivot = rect ? rect->pivot : glm::vec2(0.5f);
    UiNode n;
    n.onCanvas = true;
    const glm::vec2 size = screen / s;
    n.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Placing the pivot here puts the rectangle's lower-left corner on pixel 0. On a 1080 pixel
    // wide screen with scale 2 and pivot 0.5, the rectangle runs from -270 to 270 and the origin
    // is 540, so -270 maps to 540 - 540 = 0. The canvas's own sizeDelta plays no part.
    n.map.origin = pivot * screen;
    n.map.scale = {s, s};
    return n;
}

UiNode ChildNode(const UiNode& parent, const RectTransform* r, glm::vec2 localScale) {
    // An object without a rectangle is transparent to layout: its children see the parent's node,
    // and its own scale is ignored.
    if (!r) return parent;
    UiNode n;
    n.onCanvas = parent.onCanvas;
    const Rect& p = parent.rect;
    const glm::vec2 size = RectSizeIn(p.Size(), *r);
    // The point between the anchors that the pivot is measured from. In a parent spanning -200 to
    // 200, anchors 0.25 and 0.75 with pivot 0 give -200 + 400 * 0.25 = -100.
    const glm::vec2 reference =
        p.Min() + p.Size() * (r->anchorMin + (r->anchorMax - r->anchorMin) * r->pivot);
    const glm::vec2 pivotAt = reference + r->anchoredPosition;
    n.rect = {-r->pivot.x * size.x, -r->pivot.y * size.y, size.x, size.y};
    // The pivot is placed with the parent's map, before this object's scale is applied, so scaling
    // happens around the pivot and leaves it where it is.
    n.map.origin = parent.map.Apply(pivotAt);
    n.map.scale = parent.map.scale * localScale;
    return n;
}

UiNode ComputeNode(const GameObject& object) {
    UiNode parent;
    if (const GameObject* p = object.Parent()) parent = ComputeNode(*p);
    RectTransform* rect = RectOf(object);
    // Only the outermost canvas starts a new root. Below it the parent is already on a canvas, so
    // a nested one is placed like an ordinary rectangle.
    if (!parent.onCanvas) {
        const Canvas* canvas = rect ? rect->Parts().canvas : object.GetComponent<Canvas>();
        if (canvas) return RootCanvasNode(*canvas, rect);
        // Off any canvas the rectangles still nest (templates, objects being built).
    }
    const glm::vec3 s = object.GetTransform().LocalScale();
    return ChildNode(parent, rect, {s.x, s.y});
}

}  // namespace engine
