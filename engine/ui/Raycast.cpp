#include "engine/ui/Raycast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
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

// Where the event camera's ray through a screen point meets a world-space canvas's plane,
// in the canvas's rect units, and how far along the ray; nothing when it misses the plane.
struct PlaneHit {
    bool hit = false;
    glm::vec2 point{0.f};
    float distance = 0.f;
};

PlaneHit HitCanvasPlane(World& world, const Canvas& canvas, glm::vec2 screen) {
    const Camera* camera = canvas.worldCamera.Get();
    if (!camera) camera = Camera::Main(world);
    if (!camera || !camera->Enabled() || !camera->GetGameObject().ActiveInHierarchy()) return {};
    const Ray ray = camera->ScreenPointToRay(screen);
    const Transform& t = canvas.GetGameObject().GetTransform();
    const glm::vec3 normal = t.Rotation() * glm::vec3(0.f, 0.f, 1.f);
    const float along = glm::dot(ray.direction, normal);
    if (std::abs(along) < 1e-6f) return {};  // the ray runs along the plane
    const float distance = glm::dot(t.Position() - ray.origin, normal) / along;
    if (distance < 0.f) return {};  // behind the camera
    const glm::vec3 local = t.InverseTransformPoint(ray.GetPoint(distance));
    return {true, {local.x, local.y}, distance};
}

bool IsWorldSpace(const Canvas& c) {
    return c.renderMode == RenderMode::WorldSpace;
}

// Every root canvas's topmost hit under the point, handed to `f` from the top down:
// screen-space canvases over world-space ones, those by sortingOrder, these nearest first.
// `f` returns false to stop.
template <class F>
void ForEachCanvasHit(World& world, glm::vec2 screen, std::vector<UiHit>* all, F&& f) {
    static std::vector<Canvas*> canvases;  // reused (main thread only): no allocation per call
    CollectRootCanvases(world, canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (IsWorldSpace(**it)) continue;
        Walk walk;
        walk.point = screen;
        walk.all = all;
        walk.Run(**it);
        if (!f(walk)) return;
    }
    // World-space canvases, nearest plane first (few: a selection pass, no buffer).
    float after = -1.f;
    for (;;) {
        const Canvas* next = nullptr;
        PlaneHit best;
        for (const Canvas* c : canvases) {
            if (!IsWorldSpace(*c)) continue;
            const PlaneHit h = HitCanvasPlane(world, *c, screen);
            if (!h.hit || h.distance <= after || (next && h.distance >= best.distance)) continue;
            next = c;
            best = h;
        }
        if (!next) return;
        after = best.distance;
        Walk walk;
        walk.point = best.point;
        walk.all = all;
        walk.Run(*next);
        if (!f(walk)) return;
    }
}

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
    UiHit found;
    ForEachCanvasHit(world, screen, nullptr, [&](const Walk& walk) {
        found = walk.last;
        return !found.object;
    });
    return found;
}

void RaycastAllUi(World& world, glm::vec2 screen, std::vector<UiHit>& out) {
    out.clear();
    std::vector<UiHit> inCanvas;
    ForEachCanvasHit(world, screen, &inCanvas, [&](const Walk&) {
        out.insert(out.end(), inCanvas.rbegin(), inCanvas.rend());
        inCanvas.clear();
        return true;
    });
}

bool IsOverUi(World& world, glm::vec2 screen) {
    return RaycastUi(world, screen).object != nullptr;
}

}  // namespace engine
