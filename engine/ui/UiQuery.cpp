/*
 * Answers what is drawn, visible and touchable by carrying a DrawState from a root canvas down to
 * an object. ChildDrawState copies the parent's state, places the child and applies its canvas and
 * group; masks are applied separately, to the state handed to children. InspectUi follows one
 * ancestor chain this way, while the text search walks whole trees. A state that has become
 * undrawn stays so on the way down and keeps its first reason.
 */
#include "engine/ui/UiQuery.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

UiParts PartsOf(const GameObject& o) {
    return UiPartsOf(o, RectOf(o));
}

Rect ScreenBounds() {
    const glm::vec2 s = Canvas::ScreenSize();
    return {0.f, 0.f, s.x, s.y};
}

// Applies the object's own canvas, group and clip to a state.
void ApplyOwn(DrawState& s, const GameObject& o) {
    const UiParts p = PartsOf(o);
    if (p.canvas) {
        if (!p.canvas->Enabled() && s.drawn) {
            s.drawn = false;
            s.reason = "canvas '" + o.Name() + "' is disabled";
        }
        // Replaced rather than combined with the parent's: a nested canvas without an enabled
        // raycaster of its own makes its contents untouchable, even under a canvas that has one.
        s.raycaster = p.raycaster && p.raycaster->Enabled();
    }
    if (const CanvasGroup* g = p.group; g && g->Enabled()) {
        const float a = std::clamp(g->alpha, 0.f, 1.f);
        // Under a parent alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores parent
        // groups. Ignoring them does not bring back something already marked undrawn.
        s.alpha = g->ignoreParentGroups ? a : s.alpha * a;
        s.interactable = g->interactable && (s.interactable || g->ignoreParentGroups);
        s.blocks = g->blocksRaycasts && (s.blocks || g->ignoreParentGroups);
        if (s.alpha <= 0.f && s.drawn) {
            s.drawn = false;
            s.reason = "faded out (alpha 0 at '" + o.Name() + "')";
        }
    }
}

void ApplyClip(DrawState& s, const GameObject& o) {
    // Kept apart from ApplyOwn because a mask limits the children and not its own object. Callers
    // apply it to a copy just before descending.
    const UiParts p = PartsOf(o);
    if (p.mask && p.mask->Enabled()) {
        s.clip = Rect::Intersect(s.clip, s.node.ScreenRect());
        s.hasClip = true;
    }
}

bool HasGraphicContent(const GameObject& o, bool& hasGraphic) {
    // Lets the caller tell an object without graphics, such as a plain container, from one whose
    // graphics are disabled or empty.
    hasGraphic = false;
    for (const Graphic* g : o.GetComponents<Graphic>()) {
        hasGraphic = true;
        if (g->Enabled() && g->HasContent()) return true;
    }
    return false;
}

// Declared early because it and VisibleWith call each other.
bool AnyVisibleBelow(const GameObject& o, const DrawState& s);

// Visible: drawn, some of it on screen, and something to show (its own graphic, or a
// visible descendant when its graphics show nothing).
bool VisibleWith(const GameObject& o, const DrawState& s, const DrawState& parent,
                 std::string* reason) {
    if (!s.drawn) {
        if (reason) *reason = s.reason;
        return false;
    }
    if (VisibleRect(s, o, parent).Area() <= 0.f) {
        if (reason) {
            // Reasons are tried from the object outwards: no size, then hidden by a mask, then off
            // screen. A rectangle inside the screen but outside a scroll area's mask reads
            // "clipped away"; one outside both reads "off screen". hasClip is tested because the
            // clip starts as the screen bounds even without a mask.
            const Rect r = s.node.ScreenRect();
            if (r.Area() <= 0.f)
                *reason = "it has no size on screen";
            else if (parent.hasClip && Rect::Intersect(r, parent.clip).Area() <= 0.f &&
                     Rect::Intersect(r, ScreenBounds()).Area() > 0.f)
                *reason = "clipped away";
            else
                *reason = "off screen";
        }
        return false;
    }
    bool hasGraphic = false;
    // The call must come first, as it sets the flag read after it. An object without graphics
    // counts as visible once it has area on screen.
    if (HasGraphicContent(o, hasGraphic) || !hasGraphic) return true;
    if (AnyVisibleBelow(o, s)) return true;
    if (reason) *reason = "its graphic shows nothing";
    return false;
}

bool AnyVisibleBelow(const GameObject& o, const DrawState& s) {
    DrawState clipped = s;
    ApplyClip(clipped, o);
    for (const auto& child : o.Children()) {
        if (!child->ActiveSelf()) continue;
        const DrawState cs = ChildDrawState(clipped, *child);
        if (VisibleWith(*child, cs, clipped, nullptr)) return true;
    }
    return false;
}

// Root first.
void ChainOf(const GameObject& o, std::vector<const GameObject*>& out) {
    out.clear();
    for (const GameObject* p = &o; p; p = p->Parent()) out.push_back(p);
    std::reverse(out.begin(), out.end());
}

bool PathMatches(const GameObject& o, const std::vector<std::string_view>& parts) {
    const GameObject* at = &o;
    // Compares from the last part upwards, so "Panel/Close" matches a Close directly under a Panel
    // at whatever depth. A path longer than the ancestor chain runs into null and fails.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!at || at->Name() != *it) return false;
        at = at->Parent();
    }
    return true;
}

}  // namespace

DrawState RootDrawState(const Canvas& canvas) {
    const GameObject& o = canvas.GetGameObject();
    DrawState s;
    s.node = RootCanvasNode(canvas, RectOf(o));
    s.clip = ScreenBounds();
    if (!o.ActiveInHierarchy()) {
        s.drawn = false;
        s.reason = "inactive";
    }
    ApplyOwn(s, o);
    return s;
}

DrawState ChildDrawState(const DrawState& parent, const GameObject& child) {
    // Starting from a copy passes on the clip, alpha, touch flags and any earlier reason; the node
    // is then recomputed for the child.
    DrawState s = parent;
    const glm::vec3 scale = child.GetTransform().LocalScale();
    s.node = ChildNode(parent.node, RectOf(child), {scale.x, scale.y});
    if (!child.ActiveSelf() && s.drawn) {
        s.drawn = false;
        s.reason = "'" + child.Name() + "' is inactive";
    }
    ApplyOwn(s, child);
    return s;
}

Rect VisibleRect(const DrawState& s, const GameObject&, const DrawState& parent) {
    return Rect::Intersect(s.node.ScreenRect(), parent.clip);
}

UiVisibility InspectUi(const GameObject& object) {
    UiVisibility v;
    v.found = true;
    std::vector<const GameObject*> chain;
    ChainOf(object, chain);
    // The chain is root first, so this finds the outermost canvas. Canvases nested below it take
    // effect through ApplyOwn on the way down.
    std::size_t root = 0;
    while (root < chain.size() && !PartsOf(*chain[root]).canvas) ++root;
    if (root == chain.size()) {
        v.reason = "not under a canvas";
        return v;
    }
    v.onCanvas = true;
    DrawState parent;
    DrawState s = RootDrawState(*PartsOf(*chain[root]).canvas);
    for (std::size_t i = 0; i < root; ++i) {
        if (!chain[i]->ActiveSelf() && s.drawn) {
            s.drawn = false;
            s.reason = "'" + chain[i]->Name() + "' is inactive";
        }
    }
    parent = s;
    for (std::size_t i = root + 1; i < chain.size(); ++i) {
        // For a chain of canvas, panel and button, the first pass applies the canvas's mask and
        // moves to the panel; the second applies the panel's mask and moves to the button.
        // Afterwards parent holds the clip the last object is measured against.
        DrawState clipped = s;
        ApplyClip(clipped, *chain[i - 1]);
        parent = clipped;
        s = ChildDrawState(clipped, *chain[i]);
    }
    // The object is the root canvas itself, so the screen is the only limit on it.
    if (chain.size() == root + 1) {
        parent = s;
        parent.clip = ScreenBounds();
    }
    v.drawn = s.drawn;
    v.alpha = s.drawn ? s.alpha : 0.f;
    v.screenRect = s.node.ScreenRect();
    v.visibleRect = VisibleRect(s, object, parent);
    v.visible = VisibleWith(object, s, parent, &v.reason);
    // The position is kept but the size is zeroed, so an object whose graphic shows nothing does
    // not report a visible area.
    if (!v.visible) v.visibleRect = {v.visibleRect.x, v.visibleRect.y, 0.f, 0.f};
    // Touchable does not require being visible, since an object can catch touches without showing
    // anything; interactable below requires both.
    v.touchable = s.drawn && s.raycaster && s.blocks;
    if (const Selectable* sel = object.GetComponent<Selectable>())
        v.interactable = v.touchable && v.visible && sel->IsInteractable();
    return v;
}

bool IsVisible(const GameObject& object) {
    return InspectUi(object).visible;
}

GameObject* FindUiObject(World& world, std::string_view nameOrPath) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = nameOrPath.find('/', start);
        // For the last part slash is npos, and substr cuts the oversized count at the end of the
        // string. "Shop/Buy" gives "Shop" and "Buy"; a name without a slash gives one part.
        parts.push_back(nameOrPath.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    GameObject* inactive = nullptr;
    std::vector<GameObject*> stack;
    // Pushed in reverse so that the stack pops them in hierarchy order; children are handled the
    // same way, giving a depth-first search with parents first.
    for (auto it = world.RootObjects().rbegin(); it != world.RootObjects().rend(); ++it) {
        if (!world.IsHolder(**it)) stack.push_back(it->get());
    }
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (PathMatches(*o, parts)) {
            if (o->ActiveInHierarchy()) return o;
            // The first inactive match is a fallback: an active match found later still wins. Null
            // is returned when neither exists.
            if (!inactive) inactive = o;
        }
        for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it)
            stack.push_back(it->get());
    }
    return inactive;
}

bool IsTextShown(World& world, std::string_view text) {
    std::vector<Canvas*> canvases;
    CollectRootCanvases(world, canvases);
    struct Search {
        std::string_view text;
        bool Visit(const GameObject& o, const DrawState& s, const DrawState& parent) {
            if (!s.drawn) return false;
            for (const TextBase* t : o.GetComponents<TextBase>()) {
                // The cheap tests run first because DisplayedText builds a new string. The search
                // sees text without its tags, so "12 EUR" is found in rich text "<b>12</b> EUR",
                // but not when split across two objects.
                if (t->Enabled() && t->HasContent() && VisibleRect(s, o, parent).Area() > 0.f &&
                    t->DisplayedText().find(text) != std::string::npos)
                    return true;
            }
            DrawState clipped = s;
            ApplyClip(clipped, o);
            for (const auto& child : o.Children()) {
                if (child->ActiveSelf() && Visit(*child, ChildDrawState(clipped, *child), clipped))
                    return true;
            }
            return false;
        }
    };
    for (const Canvas* c : canvases) {
        DrawState root = RootDrawState(*c);
        if (Search{text}.Visit(c->GetGameObject(), root, root)) return true;
    }
    return false;
}

}  // namespace engine
