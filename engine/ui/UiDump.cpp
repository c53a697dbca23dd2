/*
 * Writes the user interface as indented text by walking down from the root canvases. Visit carries
 * a DrawState that gathers fading, touch handling and clipping on the way, and combines component
 * descriptions with the visible rectangle. A look-ahead through HasVisible decides which siblings
 * are folded together. Canvases are updated before the walk because the lines depend on their
 * rectangles.
 */
#include "engine/ui/UiDump.h"

#include <fmt/core.h>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiQuery.h"

namespace engine {
namespace {

std::string FormatRect(const Rect& r) {
    return fmt::format("@{},{} {}x{}", std::lround(r.x), std::lround(r.y), std::lround(r.width),
                       std::lround(r.height));
}

bool Silent(const Component& c) {
    // These affect placement, which the line already shows through its rectangle, so naming them
    // would add noise.
    return dynamic_cast<const RectTransform*>(&c) || dynamic_cast<const Transform*>(&c) ||
           dynamic_cast<const LayoutElement*>(&c) || dynamic_cast<const LayoutGroup*>(&c) ||
           dynamic_cast<const ContentSizeFitter*>(&c);
}

void DescribePart(const Component& c, const DrawState& s, std::vector<std::string>& out) {
    std::string part;
    // The order of the tests decides the wording: a component with its own DumpState overrides the
    // built-in descriptions, even if it is also a Selectable or a Graphic. The registered type
    // name is the last resort, and a component without one adds nothing to the line.
    if (const auto* d = dynamic_cast<const IDumpState*>(&c)) {
        part = d->DumpState();
    } else if (const auto* canvas = dynamic_cast<const Canvas*>(&c)) {
        part = canvas->Enabled() ? "canvas" : "canvas off";
        if (canvas->IsRootCanvas())
            part += fmt::format(" (sort {}, scale {:.3g})", canvas->sortingOrder,
                                canvas->ScaleFactor());
    } else if (const auto* ray = dynamic_cast<const GraphicRaycaster*>(&c)) {
        part = ray->Enabled() ? "touch on" : "touch off";
    } else if (const auto* g = dynamic_cast<const CanvasGroup*>(&c)) {
        part = fmt::format("group alpha {:.2f}", g->alpha);
        if (!g->interactable) part += " not interactable";
        if (!g->blocksRaycasts) part += " passes touches";
        if (!g->Enabled()) part += " (disabled)";
    } else if (const auto* sel = dynamic_cast<const Selectable*>(&c)) {
        sel->AppendDumpState(part);
        // A control can be interactable by its own test and still receive no touch, because its
        // canvas has no enabled raycaster or a group lets touches through. The inherited draw
        // state supplies that part.
        if (!s.raycaster || !s.blocks) part += " (untouchable)";
    } else if (const auto* graphic = dynamic_cast<const Graphic*>(&c)) {
        graphic->AppendDumpState(part);
        if (!graphic->Enabled()) part += " (disabled)";
    } else if (const auto* scroll = dynamic_cast<const ScrollRect*>(&c)) {
        const glm::vec2 n = scroll->NormalizedPosition();
        part = fmt::format("scroll view at {:.2f},{:.2f}", n.x, n.y);
    } else if (const auto* snap = dynamic_cast<const HorizontalScrollSnap*>(&c)) {
        // Pages count from zero internally: CurrentPage() 0 of 3 prints "page 1 of 3".
        part = fmt::format("page {} of {}", snap->CurrentPage() + 1, snap->PageCount());
    } else if (dynamic_cast<const RectMask2D*>(&c)) {
        part = "clips";
    } else if (const TypeInfo* type = TypeRegistry::Of(c)) {
        part = type->name;
        if (!c.Enabled()) part += " (disabled)";
    }
    if (!part.empty()) out.push_back(std::move(part));
}

struct Dumper {
    std::string out;

    void Line(int depth, const GameObject& o, const std::string& rest) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += o.Name();
        if (!rest.empty()) out += "  " + rest;
        out += '\n';
    }

    std::string States(const GameObject& o, const DrawState& s) {
        std::vector<std::string> parts;
        for (const auto& c : o.Components()) {
            if (!Silent(*c)) DescribePart(*c, s, parts);
        }
        std::string joined;
        for (const std::string& p : parts) joined += (joined.empty() ? "" : ", ") + p;
        return joined;
    }

    void Visit(const GameObject& o, const DrawState& s, const DrawState& parent, int depth) {
        // Children inherit the undrawn state, so one line with the reason stands for the whole
        // subtree.
        if (!s.drawn) {
            Line(depth, o, "not drawn: " + s.reason);
            return;
        }
        std::string states = States(o, s);
        const Rect visible = VisibleRect(s, o, parent);
        if (visible.Area() <= 0.f) {
            // InspectUi repeats the walk from the root to find the reason, a cost paid just for
            // objects with no visible area. Their children are still visited below, since a child
            // may extend beyond its parent's rectangle.
            UiVisibility v = InspectUi(o);
            states += (states.empty() ? "" : "  ") + std::string("not visible: ") + v.reason;
        } else {
            states += (states.empty() ? "" : "  ") + FormatRect(visible);
            if (s.alpha < 1.f) states += fmt::format(" alpha {:.2f}", s.alpha);
        }
        Line(depth, o, states);
        // The mask narrows a copy passed to the children. The object's own rectangle was measured
        // above against its parent's clip, so a mask does not trim the object that carries it.
        DrawState clipped = s;
        if (const RectTransform* r = RectOf(o);
            r && r->Parts().mask && r->Parts().mask->Enabled()) {
            clipped.clip = Rect::Intersect(clipped.clip, s.node.ScreenRect());
            clipped.hasClip = true;
        }
        // Children: visible ones get their lines; runs of others are folded.
        const auto& children = o.Children();
        for (std::size_t i = 0; i < children.size();) {
            const GameObject& child = *children[i];
            if (!child.ActiveSelf()) {
                ++i;
                continue;
            }
            const DrawState cs = ChildDrawState(clipped, child);
            // Starts a run of drawn siblings with nothing on screen. Undrawn siblings are left out
            // of runs because they get their own line with a reason.
            if (cs.drawn && !HasVisible(child, cs, clipped)) {
                std::size_t j = i + 1;
                std::size_t folded = 1;
                const GameObject* lastFolded = &child;
                for (; j < children.size(); ++j) {
                    const GameObject& next = *children[j];
                    // Inactive siblings neither end the run nor count towards it, so the two names
                    // printed may have uncounted objects between them.
                    if (!next.ActiveSelf()) continue;
                    const DrawState ns = ChildDrawState(clipped, next);
                    if (!ns.drawn || HasVisible(next, ns, clipped)) break;
                    ++folded;
                    lastFolded = &next;
                }
                // With children A and B off screen and C visible, j stops at C and one line covers
                // A and B. If A were alone, it would be visited normally, which prints its reason
                // and its subtree.
                if (folded > 1) {
                    out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
                    out += fmt::format("({} objects not visible: {} .. {})\n", folded, child.Name(),
                                       lastFolded->Name());
                } else {
                    Visit(child, cs, clipped, depth + 1);
                }
                // Resumes at the sibling that ended the run; it has been examined but not yet
                // printed.
                i = j;
                continue;
            }
            Visit(child, cs, clipped, depth + 1);
            ++i;
        }
    }

    // Whether the object or anything under it shows on screen.
    static bool HasVisible(const GameObject& o, const DrawState& s, const DrawState& parent) {
        if (!s.drawn) return false;
        // An empty rectangle does not settle the answer: a zero-sized container can hold children
        // that are on screen, so the search goes on below it.
        if (VisibleRect(s, o, parent).Area() > 0.f) return true;
        DrawState clipped = s;
        if (const RectTransform* r = RectOf(o);
            r && r->Parts().mask && r->Parts().mask->Enabled()) {
            clipped.clip = Rect::Intersect(clipped.clip, s.node.ScreenRect());
            clipped.hasClip = true;
        }
        for (const auto& child : o.Children()) {
            if (child->ActiveSelf() && HasVisible(*child, ChildDrawState(clipped, *child), clipped))
                return true;
        }
        return false;
    }
};

}  // namespace

std::string DumpScreen(World& world) {
    Canvas::ForceUpdateCanvases(world);
    Dumper d;
    d.out = fmt::format("screen {}x{}\n", Screen::Width(), Screen::Height());
    std::vector<Canvas*> canvases;
    CollectRootCanvases(world, canvases);
    for (const Canvas* c : canvases) {
        const DrawState root = RootDrawState(*c);
        // The root has no parent, so it stands in as its own; its clip is still the screen bounds
        // at this point.
        d.Visit(c->GetGameObject(), root, root, 0);
    }
    if (canvases.empty()) d.out += "(no canvas)\n";
    return d.out;
}

}  // namespace engine
