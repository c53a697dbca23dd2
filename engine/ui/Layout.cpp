/*
 * Arranges a tree of user-interface objects by writing the anchors, positions and sizes of their
 * rectangles. LayoutTree finishes the horizontal axis before it starts the vertical one; on each
 * it first gathers minimum, preferred and flexible sizes from the leaves up, then hands out the
 * space from the root down. The gathered sizes stay in the rectangles and groups, where the second
 * step and GetLayoutSizes read them. LayoutSignature condenses the inputs into one number, so two
 * states of a tree can be compared without a layout. Both walks reuse static lists, so neither may
 * be started again from inside itself.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiNode.h"

namespace engine {

void LayoutElement::Describe(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& t) {
    t.Field("padding", &LayoutGroup::padding)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("childControlWidth", &LayoutGroup::childControlWidth)
        .Field("childControlHeight", &LayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
}

void HorizontalLayoutGroup::Describe(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Base<LayoutGroup>();
}

void VerticalLayoutGroup::Describe(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Base<LayoutGroup>();
}

void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

namespace {

std::vector<const GameObject*>& SignatureStack() {
    static std::vector<const GameObject*> stack;  // reused (main thread only)
    return stack;
}

}  // namespace

// The pass. The tree is first flattened breadth first (each object's children sit side by
// side, after their parent), once per call into a reused list, so that each object's
// components are looked up once. Per axis: sizes from the last entry to the first (children
// before parents), then placement from the first to the last (parents place their children
// before the children place theirs).
struct LayoutPass {
    struct Node {
        const GameObject* object;
        RectTransform* rect;  // null: takes its parent's rectangle
        LayoutGroup* group;   // enabled ones only
        ContentSizeFitter* fitter;
        const LayoutElement* element;
        const Graphic* graphic;
        // The children are a range of indices into Nodes(), not pointers, because the list may
        // move in memory while it grows.
        std::uint32_t firstChild;
        std::uint32_t childCount;
        glm::vec2 size;  // own size, set by the placement of each axis
    };

    static std::vector<Node>& Nodes() {
        static std::vector<Node> nodes;  // reused (main thread only): no allocation per frame
        return nodes;
    }

    // Without a rectangle an object keeps no layout parts: it only passes its parent's size on to
    // its children.
    static Node Make(const GameObject& o) {
        Node n{&o, RectOf(o), nullptr, nullptr, nullptr, nullptr, 0, 0, {0.f, 0.f}};
        if (n.rect) {
            const UiParts& p = n.rect->Parts();
            if (p.layoutGroup && p.layoutGroup->Enabled()) n.group = p.layoutGroup;
            if (p.fitter && p.fitter->Enabled()) n.fitter = p.fitter;
            if (p.element && p.element->Enabled()) n.element = p.element;
            if (p.graphic && p.graphic->Enabled()) n.graphic = p.graphic;
            // Written anew on each pass, also when the element is gone or disabled, so an old
            // value cannot keep a child out of its group.
            n.rect->layoutIgnored_ = n.element && n.element->ignoreLayout;
        }
        return n;
    }

    // The list is also the queue of the walk. A root with children A and B, where A has a child C,
    // gives root, A, B, C: the root's range starts at 1 with 2 entries, A's at 3 with 1, and B's
    // at 4 with none.
    static void Flatten(const GameObject& root) {
        std::vector<Node>& nodes = Nodes();
        nodes.clear();
        nodes.push_back(Make(root));
        // The node is indexed anew at each use; a reference into the list would dangle once
        // push_back reallocates it.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::uint32_t first = static_cast<std::uint32_t>(nodes.size());
            const auto& children = nodes[i].object->Children();
            if (const RectTransform* r = nodes[i].rect) {
                // ActiveChildren holds indices into Children(), not objects.
                for (std::uint32_t c : r->ActiveChildren()) nodes.push_back(Make(*children[c]));
            } else {
                for (const auto& child : children) {
                    if (child->ActiveInHierarchy()) nodes.push_back(Make(*child));
                }
            }
            nodes[i].firstChild = first;
            nodes[i].childCount = static_cast<std::uint32_t>(nodes.size()) - first;
        }
    }

    static LayoutSizes Read(const RectTransform& r, int a) {
        return {r.layoutMin_[a], r.layoutPreferred_[a], r.layoutFlexible_[a]};
    }

    // The children a group arranges: with a rectangle, not ignoring layout.
    template <class F>
    static void ForEachLayoutChild(const Node& n, F&& f) {
        std::vector<Node>& nodes = Nodes();
        for (std::uint32_t i = n.firstChild; i < n.firstChild + n.childCount; ++i) {
            RectTransform* r = nodes[i].rect;
            if (r && !r->layoutIgnored_) f(*r);
        }
    }

    static void ChildSizes(const LayoutGroup& g, const RectTransform& child, int axis, float& min,
                           float& preferred, float& flexible) {
        const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
        const bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
        // A size the group does not control is fixed: the child's own sizeDelta serves as minimum
        // and preferred size alike. Forced expansion can still give it a larger slot, in which it
        // is aligned without being resized.
        if (!control) {
            min = preferred = child.sizeDelta[axis];
            flexible = 0.f;
        } else {
            min = child.layoutMin_[axis];
            preferred = child.layoutPreferred_[axis];
            flexible = child.layoutFlexible_[axis];
        }
        if (expand) flexible = std::max(flexible, 1.f);
    }

    static float CombinedPadding(const LayoutGroup& g, int axis) {
        return static_cast<float>(axis == 0 ? g.padding[0] + g.padding[1]
                                            : g.padding[2] + g.padding[3]);
    }
    static float LeadingPadding(const LayoutGroup& g, int axis) {
        return static_cast<float>(axis == 0 ? g.padding[0] : g.padding[2]);
    }
    static float Alignment(const LayoutGroup& g, int axis) {
        const int a = static_cast<int>(g.childAlignment);
        // The nine alignments are numbered row by row, three to a row. Value 5 is column 2 and row
        // 1, which gives 1.0 (right) horizontally and 0.5 (middle) vertically.
        return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    }

    static void GroupTotals(LayoutGroup& g, const Node& n, int axis) {
        const float pad = CombinedPadding(g, axis);
        // True when the axis runs across the stacking direction: horizontal for a vertical group,
        // vertical for a horizontal one. Across, the largest child decides; along, the children
        // add up.
        const bool alongOther = g.IsVertical() ^ (axis == 1);
        float totalMin = pad, totalPreferred = pad, totalFlexible = 0.f;
        int count = 0;
        ForEachLayoutChild(n, [&](const RectTransform& child) {
            float min, preferred, flexible;
            ChildSizes(g, child, axis, min, preferred, flexible);
            if (alongOther) {
                totalMin = std::max(min + pad, totalMin);
                totalPreferred = std::max(preferred + pad, totalPreferred);
                totalFlexible = std::max(flexible, totalFlexible);
            } else {
                totalMin += min + g.spacing;
                totalPreferred += preferred + g.spacing;
                totalFlexible += flexible;
            }
            ++count;
        });
        // Each child added one spacing, but gaps lie only between children, so one is taken back.
        // With a padding of 10 in all, a spacing of 5 and minimums of 20 and 30, the sum is 10 +
        // 25 + 35 - 5 = 65.
        if (!alongOther && count > 0) {
            totalMin -= g.spacing;
            totalPreferred -= g.spacing;
        }
        g.totalMin_[axis] = totalMin;
        g.totalPreferred_[axis] = std::max(totalMin, totalPreferred);
        g.totalFlexible_[axis] = totalFlexible;
    }

    // Needs the children's sizes for this axis to be stored already, hence the walk from the last
    // node to the first. A group's totals take precedence over a graphic's own size on the same
    // object.
    static void Calc(const Node& n, int axis) {
        RectTransform* r = n.rect;
        if (!r) return;
        float min = 0.f, preferred = 0.f, flexible = 0.f;
        if (LayoutGroup* g = n.group) {
            GroupTotals(*g, n, axis);
            min = g->totalMin_[axis];
            preferred = g->totalPreferred_[axis];
            flexible = g->totalFlexible_[axis];
        } else if (n.graphic) {
            preferred = n.graphic->PreferredSize()[axis];
        }
        if (const LayoutElement* e = n.element) {
            const float eMin = axis == 0 ? e->minWidth : e->minHeight;
            const float ePreferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
            const float eFlexible = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
            // A negative value in the element means "not set" and leaves the size found so far; 0
            // does replace it.
            if (eMin >= 0.f) min = eMin;
            if (ePreferred >= 0.f) preferred = ePreferred;
            if (eFlexible >= 0.f) flexible = eFlexible;
        }
        r->layoutMin_[axis] = min;
        // Keeps the preferred size from falling below the minimum, which the interpolation in
        // PlaceChildren relies on.
        r->layoutPreferred_[axis] = std::max(min, preferred);
        r->layoutFlexible_[axis] = flexible;
    }

    // Pins the child to the left or top edge of its parent and turns a distance from that edge
    // into a pivot position. Vertical positions grow upwards, so they are negated: with pos 10,
    // size 40 and pivot 0.5, x becomes 30 and y becomes -30.
    static void Place(RectTransform& r, int axis, float pos) {
        r.anchorMin[axis] = r.anchorMax[axis] = axis == 0 ? 0.f : 1.f;
        const float size = r.sizeDelta[axis];
        r.anchoredPosition[axis] =
            axis == 0 ? pos + size * r.pivot[axis] : -pos - size * (1.f - r.pivot[axis]);
    }
    static void Place(RectTransform& r, int axis, float pos, float size) {
        // The size has to be stored first, since the other overload reads it back to find the
        // pivot.
        r.sizeDelta[axis] = size;
        Place(r, axis, pos);
    }

    // Here required excludes the padding. In a group 200 wide with 10 of padding on each side, a
    // centred 100 leaves a surplus of 80 and starts at 10 + 40 = 50.
    static float StartOffset(const LayoutGroup& g, int axis, float groupSize, float required) {
        const float surplus = groupSize - (required + CombinedPadding(g, axis));
        return LeadingPadding(g, axis) + surplus * Alignment(g, axis);
    }

    static void PlaceChildren(LayoutGroup& g, const Node& n, int axis, float size) {
        const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
        const float alignment = Alignment(g, axis);
        if (g.IsVertical() ^ (axis == 1)) {
            // Across the stacking direction: each child fills the inner size within limits.
            const float inner = size - CombinedPadding(g, axis);
            ForEachLayoutChild(n, [&](RectTransform& child) {
                float min, preferred, flexible;
                ChildSizes(g, child, axis, min, preferred, flexible);
                // With an inner size of 100, a child with minimum 20 and preferred size 60 gets
                // 60, or the full 100 when it is flexible. One with minimum 120 gets 120 and
                // sticks out.
                const float limit = flexible > 0.f ? size : preferred;
                const float required = inner < min ? min : (inner > limit ? limit : inner);
                const float start = StartOffset(g, axis, size, required);
                if (control) {
                    Place(child, axis, start, required);
                } else {
                    // The child keeps its size and is aligned within its slot; without forced
                    // expansion the slot equals sizeDelta and the added term is 0.
                    Place(child, axis, start + (required - child.sizeDelta[axis]) * alignment);
                }
            });
            return;
        }
        // Along the stacking direction: minimum to preferred sizes, then the surplus shared
        // by flexible sizes (or the whole stack aligned when none is flexible).
        const float totalMin = g.totalMin_[axis];
        const float totalPreferred = g.totalPreferred_[axis];
        const float totalFlexible = g.totalFlexible_[axis];
        float pos = LeadingPadding(g, axis);
        float flexibleMultiplier = 0.f;
        const float surplus = size - totalPreferred;
        if (surplus > 0.f) {
            // The total already contains the padding and StartOffset adds it again, so it is taken
            // off first.
            if (totalFlexible == 0.f)
                pos = StartOffset(g, axis, size, totalPreferred - CombinedPadding(g, axis));
            else if (totalFlexible > 0.f)
                flexibleMultiplier = surplus / totalFlexible;
        }
        float minMaxLerp = 0.f;
        // Equal totals would divide by zero. The factor then stays 0, which loses nothing, as each
        // child's minimum equals its preferred size in that case. Otherwise totals of 100 and 200
        // in a size of 150 give 0.5, and a child between 20 and 60 gets 40. Below the total
        // minimum the children keep their minimums and overflow.
        if (totalMin != totalPreferred)
            minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.f, 1.f);
        ForEachLayoutChild(n, [&](RectTransform& child) {
            float min, preferred, flexible;
            ChildSizes(g, child, axis, min, preferred, flexible);
            const float childSize =
                min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
            if (control) {
                Place(child, axis, pos, childSize);
            } else {
                Place(child, axis, pos + (childSize - child.sizeDelta[axis]) * alignment);
            }
            // Moves on by the slot, not by the child's own size, so children that are not
            // controlled stay evenly divided too.
            pos += childSize + g.spacing;
        });
    }

    // Sizes the node on the axis (its fitter) inside its parent, then places its children.
    static void Set(Node& n, glm::vec2 parentSize, int axis) {
        if (RectTransform* r = n.rect) {
            if (const ContentSizeFitter* f = n.fitter) {
                const FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
                if (mode != FitMode::Unconstrained) {
                    const float want =
                        mode == FitMode::MinSize ? r->layoutMin_[axis] : r->layoutPreferred_[axis];
                    // sizeDelta is the size beyond the span of the anchors, so that span is
                    // subtracted. In a parent 400 wide with anchors at 0 and 1, a wanted 150 gives
                    // -250. This runs after the parent's group has placed the node and replaces
                    // the size set there.
                    r->sizeDelta[axis] =
                        want - parentSize[axis] * (r->anchorMax[axis] - r->anchorMin[axis]);
                }
            }
            n.size[axis] = RectSizeIn(parentSize, *r)[axis];
        } else {
            n.size[axis] = parentSize[axis];
        }
        if (n.group) PlaceChildren(*n.group, n, axis, n.size[axis]);
    }

    static void Run(GameObject& root, glm::vec2 rootSize) {
        Flatten(root);
        std::vector<Node>& nodes = Nodes();
        // The root's size is given from outside and Set is never called for it, so a fitter on the
        // root itself has no effect in this pass.
        nodes[0].size = rootSize;
        for (int axis = 0; axis < 2; ++axis) {
            for (std::size_t i = nodes.size(); i-- > 0;) Calc(nodes[i], axis);
            if (nodes[0].group) PlaceChildren(*nodes[0].group, nodes[0], axis, rootSize[axis]);
            // Parents stand before their children in the list, so a node's size on this axis is
            // final before it is passed on to them.
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const Node& n = nodes[i];
                for (std::uint32_t c = n.firstChild; c < n.firstChild + n.childCount; ++c)
                    Set(nodes[c], n.size, axis);
            }
        }
    }
};

namespace {

// The size the pass lays the root out in: a root canvas's covers the screen.
glm::vec2 RootSize(const GameObject& root) {
    const RectTransform* r = RectOf(root);
    // The parts give the canvas without a component search, but only an object with a rectangle
    // has them.
    const Canvas* canvas = r ? r->Parts().canvas : root.GetComponent<Canvas>();
    if (canvas && canvas->IsRootCanvas()) return RootCanvasNode(*canvas, r).rect.Size();
    return ComputeNode(root).rect.Size();
}

// A 64-bit mix of every value the pass reads, in walk order.
struct SignatureHash {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void Add(std::uint64_t v) {
        // The running value enters each step, so the order of the values counts and not just which
        // ones occur.
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    // Hashes the bit pattern: 0 and -0 count as different, which can at worst report a change that
    // does not matter.
    void Add(float f) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void Add(glm::vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const void* p) {
        Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }
};

// Adds the address of each enabled part along with its values, so enabling, disabling or replacing
// a part changes the signature. A new field that the pass reads has to be added here as well, or
// changes to it go unnoticed.
void AddNode(SignatureHash& s, const GameObject& o) {
    s.Add(&o);
    const RectTransform* r = RectOf(o);
    if (!r) return;
    // The pass itself writes these fields, so a signature meant for comparison with a later one
    // has to be taken after LayoutTree has run.
    s.Add(r->anchorMin);
    s.Add(r->anchorMax);
    s.Add(r->anchoredPosition);
    s.Add(r->sizeDelta);
    s.Add(r->pivot);
    const UiParts& p = r->Parts();
    if (const LayoutGroup* g = p.layoutGroup; g && g->Enabled()) {
        s.Add(g);
        for (int v : g->padding) s.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)));
        s.Add(g->spacing);
        // Packs the alignment into the low 8 bits and the four flags into bits 8 to 11, so none
        // overlap: alignment 4 with both control flags set gives 4 + 256 + 512 = 772.
        s.Add(static_cast<std::uint64_t>(g->childAlignment) |
              static_cast<std::uint64_t>(g->childControlWidth) << 8 |
              static_cast<std::uint64_t>(g->childControlHeight) << 9 |
              static_cast<std::uint64_t>(g->childForceExpandWidth) << 10 |
              static_cast<std::uint64_t>(g->childForceExpandHeight) << 11);
    }
    if (const ContentSizeFitter* f = p.fitter; f && f->Enabled()) {
        s.Add(f);
        s.Add(static_cast<std::uint64_t>(f->horizontalFit) << 4 |
              static_cast<std::uint64_t>(f->verticalFit));
    }
    if (const LayoutElement* e = p.element; e && e->Enabled()) {
        s.Add(e);
        s.Add(static_cast<std::uint64_t>(e->ignoreLayout));
        s.Add(glm::vec2(e->minWidth, e->minHeight));
        s.Add(glm::vec2(e->preferredWidth, e->preferredHeight));
        s.Add(glm::vec2(e->flexibleWidth, e->flexibleHeight));
    }
    if (const Graphic* g = p.graphic; g && g->Enabled()) {
        s.Add(g);
        // Only the preferred size of a graphic matters to the pass, so a change of an image's
        // colour leaves the signature as it was.
        s.Add(g->PreferredSize());
    }
}

}  // namespace

std::uint64_t LayoutSignature(const GameObject& root) {
    SignatureHash s;
    // Included so that a new size for the root is noticed even when nothing in the tree has
    // changed.
    s.Add(RootSize(root));
    std::vector<const GameObject*>& stack = SignatureStack();
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        AddNode(s, *o);
        std::uint64_t active = 0;
        const auto& children = o->Children();
        if (const RectTransform* r = RectOf(*o)) {
            const std::vector<std::uint32_t>& shown = r->ActiveChildren();
            // Pushed in reverse, so that the stack gives the children back first to last and a new
            // sibling order changes the signature.
            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                stack.push_back(children[*it].get());
            active = shown.size();
        } else {
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (!(*it)->ActiveInHierarchy()) continue;
                stack.push_back(it->get());
                ++active;
            }
        }
        // Without the count, different shapes could look alike: a chain A, B, C and an A with
        // children B and C are both walked as A, B, C, but their counts are 1, 1, 0 and 2, 0, 0.
        s.Add(active);  // where this object's children end in the walk
    }
    return s.h;
}

void LayoutTree(GameObject& root) {
    LayoutPass::Run(root, RootSize(root));
}

// Returns what the last pass stored and computes nothing, so the sizes are as old as the last
// LayoutTree over this rectangle. The axis value serves directly as the vector index and has to
// stay 0 or 1.
LayoutSizes GetLayoutSizes(const RectTransform& rect, RectAxis axis) {
    return LayoutPass::Read(rect, static_cast<int>(axis));
}

}  // namespace engine
