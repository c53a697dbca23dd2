#include "engine/ui/Raycast.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiNode.h"

namespace engine {
namespace {

struct Walk {
    glm::vec2 point{0.f};
    std::vector<UiHit>* all = nullptr;  // every hit in drawing order, or only the last
    UiHit last;
    const Canvas* root = nullptr;

    struct State {
        bool hasClip = false;
        Rect clip;
        bool raycaster = false;  // the nearest canvas's raycaster is enabled
        bool blocks = true;      // no fade group above stops raycasts
    };

    void Visit(const GameObject& o, const RectTransform* r, const UiNode& node, State s) {
        const UiParts p = UiPartsOf(o, r);
        if (p.canvas) {
            if (!p.canvas->Enabled()) return;  // not drawn: nothing under it is touched
            s.raycaster = p.raycaster && p.raycaster->Enabled();
        }
        if (p.group && p.group->Enabled())
            s.blocks = p.group->blocksRaycasts && (s.blocks || p.group->ignoreParentGroups);
        const Rect screen = node.ScreenRect();
        if (p.graphic && p.graphic->Enabled() && p.graphic->raycastTarget && s.raycaster &&
            s.blocks && screen.Contains(point) && (!s.hasClip || s.clip.Contains(point))) {
            UiHit hit{const_cast<GameObject*>(&o), p.graphic, root};
            if (all) all->push_back(hit);
            last = hit;
        }
        if ((p.mask && p.mask->Enabled()) || (p.shapeMask && p.shapeMask->Enabled())) {
            s.clip = s.hasClip ? Rect::Intersect(s.clip, screen) : screen;
            s.hasClip = true;
            if (!s.clip.Contains(point)) return;  // everything below is clipped away here
        }
        for (const auto& child : o.Children()) {
            if (!child->ActiveInHierarchy()) continue;
            const RectTransform* cr = RectOf(*child);
            const glm::vec3 scale = child->GetTransform().LocalScale();
            Visit(*child, cr, ChildNode(node, cr, {scale.x, scale.y}), s);
        }
    }

    void Run(const Canvas& canvas) {
        root = &canvas;
        const GameObject& o = canvas.GetGameObject();
        const RectTransform* r = RectOf(o);
        Visit(o, r, RootCanvasNode(canvas, r), State{});
    }
};

}  // namespace

void CollectRootCanvases(World& world, std::vector<Canvas*>& out) {
    out.clear();
    static std::vector<const GameObject*> stack;  // reused (main thread only)
    stack.clear();
    for (auto it = world.RootObjects().rbegin(); it != world.RootObjects().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (!o->ActiveInHierarchy()) continue;
        if (Canvas* c = o->GetComponent<Canvas>()) {
            out.push_back(c);
            continue;
        }
        for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it)
            stack.push_back(it->get());
    }
    // A stable insertion sort: few canvases, and no temporary buffer (frames allocate nothing).
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        for (; j > 0 && out[j - 1]->sortingOrder > c->sortingOrder; --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

UiHit RaycastUi(World& world, glm::vec2 screen) {
    static std::vector<Canvas*> canvases;  // reused (main thread only): no allocation per call
    CollectRootCanvases(world, canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Walk walk;
        walk.point = screen;
        walk.Run(**it);
        if (walk.last.object) return walk.last;
    }
    return {};
}

void RaycastAllUi(World& world, glm::vec2 screen, std::vector<UiHit>& out) {
    out.clear();
    std::vector<Canvas*> canvases;
    CollectRootCanvases(world, canvases);
    std::vector<UiHit> inCanvas;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        inCanvas.clear();
        Walk walk;
        walk.point = screen;
        walk.all = &inCanvas;
        walk.Run(**it);
        out.insert(out.end(), inCanvas.rbegin(), inCanvas.rend());
    }
}

bool IsOverUi(World& world, glm::vec2 screen) {
    return RaycastUi(world, screen).object != nullptr;
}

}  // namespace engine
