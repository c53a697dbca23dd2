/*
 * Builds the frame's UI draw list by walking each enabled root canvas depth first. Build runs
 * BuildOnce, which opens a canvas record, lets Walk::Visit append an object's quads ahead of its
 * children's, and groups them into batches. Fade, clip and mask depth travel down in a State
 * passed by value, so what an object changes reaches its own subtree and not its siblings. List
 * order is hierarchy order, so only neighbouring quads with the same state share a batch. Text
 * layouts persist in texts_ between builds.
 */
#include "engine/uidraw/UiDrawBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"
#include "engine/uidraw/ImageGeometry.h"
#include "engine/uidraw/TextQuads.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

struct State {
    float alpha = 1.f;
    bool hasClip = false;
    Rect clip;        // canvas plane
    int stencil = 0;  // Masks above
};

// The texture a graphic samples, or null for plain white.
const std::shared_ptr<Texture>* TextureOf(const Graphic& g) {
    if (const auto* image = dynamic_cast<const Image*>(&g)) return &image->sprite;
    if (const auto* raw = dynamic_cast<const RawImage*>(&g)) return &raw->texture;
    if (dynamic_cast<const TextBase*>(&g)) return TextTexture();
    return nullptr;
}

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Places a ScreenSpaceCamera canvas's pixels at planeDistance in front of its camera,
// covering the camera's view.
glm::mat4 CameraPlane(const Camera& camera, float distance, glm::vec2 screen) {
    // The plane never sits nearer than the near clip plane, where it would be cut away.
    const float d = std::max(distance, camera.nearClipPlane);
    const float height = camera.orthographic
                             ? 2.f * camera.orthographicSize
                             : 2.f * d * std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.f);
    // World units per pixel, used for both axes. A perspective camera with a 90 degree view at
    // distance 10 sees a height of 20, so on a screen 1000 pixels high k is 0.02.
    const float k = screen.y > 0.f ? height / screen.y : 1.f;
    glm::mat4 m = camera.GetGameObject().GetTransform().LocalToWorldMatrix();
    m = glm::translate(m, glm::vec3(0.f, 0.f, d));
    m = glm::scale(m, glm::vec3(k, k, 1.f));
    // The last factor acts first: pixels are centred on the screen's middle, then scaled, pushed
    // out to d, and taken to the world by the camera's matrix.
    return glm::translate(m, glm::vec3(-screen * 0.5f, 0.f));
}

struct Walk {
    UiDrawList& out;
    UiDrawBuilder::TextCache& texts;
    UiCanvasDraw* canvas = nullptr;
    bool cullToScreen = true;
    Rect screen;
    float textScale = 1.f;  // screen pixels per unit, for sharp glyphs

    // Adds the quads from `firstQuad` on as a batch, merged with the previous one when its
    // state is the same.
    void Batch(UiBatchKind kind, const std::shared_ptr<Texture>* texture,
               const std::shared_ptr<Material>& material, const State& s, bool writeColor,
               std::uint32_t firstQuad) {
        const std::uint32_t count = out.QuadCount() - firstQuad;
        if (count == 0) return;
        static const std::shared_ptr<Texture> kNone;
        const std::shared_ptr<Texture>& tex = texture ? *texture : kNone;
        // A mask's own batches carry the level its children draw at, one above its surroundings:
        // under no other mask, the push, the children and the pop all have 1.
        const int stencil = kind == UiBatchKind::Draw ? s.stencil : s.stencil + 1;
        // Without this check, back() could be a batch of the previous canvas, or the list could be
        // empty.
        if (canvas->batchCount > 0) {
            UiBatch& last = out.batches.back();
            // Only Draw batches merge; each mask push and pop stays a batch of its own. The quads
            // must also follow on directly: a batch from 10 with 4 quads takes only those starting
            // at 14.
            if (kind == UiBatchKind::Draw && last.kind == kind && last.texture == tex &&
                last.material == material && last.clipped == s.hasClip &&
                (!s.hasClip || last.clip == s.clip) && last.stencil == stencil &&
                last.writeColor == writeColor && last.firstQuad + last.quadCount == firstQuad) {
                last.quadCount += count;
                return;
            }
        }
        UiBatch& b = out.batches.emplace_back();
        b.kind = kind;
        b.texture = tex;
        b.material = material;
        b.clipped = s.hasClip;
        b.clip = s.hasClip ? s.clip : Rect{};
        b.stencil = stencil;
        b.writeColor = writeColor;
        b.firstQuad = firstQuad;
        b.quadCount = count;
        ++canvas->batchCount;
    }

    void Quads(const Graphic& g, const UiNode& node, float alpha) {
        // This colour serves images; for texts it is replaced glyph by glyph, with the same alpha.
        UiQuadWriter w{out.vertices, node.map, PackColor(g.color, alpha)};
        if (const auto* image = dynamic_cast<const Image*>(&g)) {
            AppendImageQuads(*image, node.rect, w);
        } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
            AppendRawImageQuads(*raw, node.rect, w);
        } else if (const auto* text = dynamic_cast<const TextBase*>(&g)) {
            AppendTextQuads(texts, *text, node, textScale, alpha, w);
        }
    }

    // Decides only about the object's own quads. Children are still visited, since they may reach
    // outside their parent's rectangle. World space canvases skip the screen test, as their plane
    // is not measured in screen pixels.
    bool Culled(const Rect& onPlane, const State& s) const {
        if (s.hasClip && !Overlaps(onPlane, s.clip)) return true;
        return cullToScreen && !Overlaps(onPlane, screen);
    }

    void Visit(const GameObject& o, const RectTransform* r, const UiNode& node, State s) {
        const UiParts p = UiPartsOf(o, r);
        // A disabled nested canvas hides everything beneath it, not just its own graphic.
        if (p.canvas && !p.canvas->Enabled()) return;
        if (p.group && p.group->Enabled()) {
            const float a = std::clamp(p.group->alpha, 0.f, 1.f);
            // Groups multiply: 0.5 inside 0.5 shows at 0.25, while a group that ignores its
            // parents shows at 0.5.
            s.alpha = p.group->ignoreParentGroups ? a : s.alpha * a;
        }
        if (s.alpha <= 0.f) return;  // nothing under it shows
        const Rect onPlane = node.ScreenRect();
        const Graphic* g = p.graphic && p.graphic->Enabled() ? p.graphic : nullptr;
        const bool shapeMask = p.shapeMask && p.shapeMask->Enabled();
        std::uint32_t maskFirst = 0, maskCount = 0;
        // Runs before the object's own clip is applied below, so a mask's own graphic is cut only
        // by the clips above it.
        if (g && g->HasContent() && !Culled(onPlane, s)) {
            const std::uint32_t first = out.QuadCount();
            Quads(*g, node, s.alpha);
            if (shapeMask) {
                Batch(UiBatchKind::MaskPush, TextureOf(*g), g->material, s,
                      p.shapeMask->showMaskGraphic, first);
                maskFirst = first;
                maskCount = out.QuadCount() - first;
            } else {
                Batch(UiBatchKind::Draw, TextureOf(*g), g->material, s, true, first);
            }
        }
        // Also guarantees that g is set at the pop below: maskCount is above zero only if a
        // graphic was drawn.
        if (shapeMask && maskCount == 0) return;  // a mask with nothing to show hides all
        if (p.mask && p.mask->Enabled()) {
            // Clips can only shrink on the way down: 0 to 100 inside 50 to 150 leaves 50 to 100.
            // Once nothing is left, the whole subtree is skipped.
            s.clip = s.hasClip ? Rect::Intersect(s.clip, onPlane) : onPlane;
            s.hasClip = true;
            if (s.clip.Area() <= 0.f) return;
        }
        State inner = s;
        if (shapeMask) ++inner.stencil;
        if (r) {
            const auto& children = o.Children();
            // ActiveChildren gives indices into Children(), so inactive ones are passed over
            // without testing each.
            for (std::uint32_t i : r->ActiveChildren()) Child(*children[i], node, inner);
        } else {
            for (const auto& child : o.Children())
                if (child->ActiveInHierarchy()) Child(*child, node, inner);
        }
        if (shapeMask) {
            // The same shape again, taking its stencil back.
            const std::uint32_t first = out.QuadCount();
            // Copies by index, with the end fixed beforehand, because push_back lengthens the
            // vector and may move its storage. writeColor is false for the pop, so the repeated
            // shape leaves no colour.
            for (std::uint32_t i = maskFirst * 4; i < (maskFirst + maskCount) * 4; ++i) {
                const UiVertex v = out.vertices[i];
                out.vertices.push_back(v);
            }
            Batch(UiBatchKind::MaskPop, TextureOf(*g), g->material, s, false, first);
        }
    }

    // Calls back into Visit, so recursion goes as deep as the hierarchy. cr is null for a child
    // without a RectTransform.
    void Child(const GameObject& child, const UiNode& parent, const State& s) {
        const RectTransform* cr = RectOf(child);
        const glm::vec3 scale = child.GetTransform().LocalScale();
        Visit(child, cr, ChildNode(parent, cr, {scale.x, scale.y}), s);
    }
};

}  // namespace

// Defined here because make_unique needs the full TextCache, which TextQuads.h supplies.
UiDrawBuilder::UiDrawBuilder() : texts_(std::make_unique<TextCache>()) {}
UiDrawBuilder::~UiDrawBuilder() = default;

void UiDrawBuilder::Build(World& world, UiDrawList& out) {
    // Texts laid out for the first time may grow the glyph atlas, which moves the glyphs
    // placed before: then the list is built once more over the grown atlas.
    const std::uint64_t atlas = TextAtlasSize();
    BuildOnce(world, out);
    // The atlas size is part of every text's key, so the second pass lays all drawn texts out
    // again. It repeats once at most, and counts as a build of its own in the text cache's ageing.
    if (TextAtlasSize() != atlas) BuildOnce(world, out);
}

void UiDrawBuilder::BuildOnce(World& world, UiDrawList& out) {
    out.Clear();
    out.screen = Canvas::ScreenSize();
    ++builds_;
    BeginTextFrame(*texts_, builds_);
    static std::vector<Canvas*> roots;  // reused (main thread only)
    CollectRootCanvases(world, roots);
    for (Canvas* c : roots) {
        if (!c->Enabled()) continue;
        const GameObject& o = c->GetGameObject();
        // Walk keeps a pointer to this record, so nothing may be added to out.canvases until the
        // walk ends: growth could move it.
        UiCanvasDraw& d = out.canvases.emplace_back();
        d.canvas = c;
        d.mode = c->EffectiveRenderMode();
        d.sortingOrder = c->sortingOrder;
        d.layer = o.Layer();
        d.firstBatch = static_cast<std::uint32_t>(out.batches.size());
        if (d.mode == RenderMode::WorldSpace) {
            d.canvasToWorld = o.GetTransform().LocalToWorldMatrix();
        } else if (d.mode == RenderMode::ScreenSpaceCamera) {
            d.camera = c->worldCamera;
            d.canvasToWorld = CameraPlane(*c->worldCamera.Get(), c->planeDistance, out.screen);
        }
        // Screen canvases rasterise text at their scale factor; a world space canvas has no fixed
        // pixel size and uses 1.
        Walk walk{out,
                  *texts_,
                  &d,
                  d.mode != RenderMode::WorldSpace,
                  Rect{0.f, 0.f, out.screen.x, out.screen.y},
                  d.mode == RenderMode::WorldSpace ? 1.f : c->ScaleFactor()};
        const RectTransform* r = RectOf(o);
        walk.Visit(o, r, RootCanvasNode(*c, r), State{});
        // The record is still the last one, so a canvas that drew nothing is simply taken off
        // again.
        if (d.batchCount == 0) out.canvases.pop_back();
    }
    // Must follow all the walks, or texts drawn in this build would not yet be stamped and could
    // be swept.
    EndTextFrame(*texts_, builds_);
}

}  // namespace engine
