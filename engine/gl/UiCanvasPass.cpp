/*
 * Draws a world's UI canvases with OpenGL from one quad list that a frame's camera calls and its
 * overlay call share. The first call of a frame builds the list, the first with something to draw
 * uploads it, and later calls reuse both. The overlay call marks the list stale, so it has to come
 * after the cameras. A canvas is drawn batch by batch in list order, with masks kept as nesting
 * depths in the stencil buffer. The device's camera uniforms are swapped for the draws and put
 * back afterwards.
 */
#include "engine/gl/UiCanvasPass.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gl/Gl.h"
#include "engine/gl/GlDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/uidraw/UiDrawBuilder.h"

namespace engine::gl {
namespace {

// The keyword sets for batches without a material, picked in DrawBatch. As constants they can be
// passed by reference, so a draw builds no strings.
const std::vector<std::string> kPlain;
const std::vector<std::string> kClip{"UI_CLIP_RECT"};
const std::vector<std::string> kMask{"UI_ALPHA_CLIP"};
const std::vector<std::string> kMaskClip{"UI_ALPHA_CLIP", "UI_CLIP_RECT"};

class UiCanvasPass final : public CanvasPass {
public:
    void DrawWorldSpace(GlDevice& device, World& world, const CameraView& view) override {
        Prepare(world);
        // The canvases this camera sees, by sortingOrder, then the farthest first: they write
        // no depth, so a nearer one drawn before a farther one would be covered by it.
        const glm::vec3 eye = view.camera.GetGameObject().GetTransform().Position();
        order_.clear();
        for (std::uint32_t i = 0; i < list_.canvases.size(); ++i) {
            const UiCanvasDraw& c = list_.canvases[i];
            if (!DrawnBy(c, view)) continue;
            const float distance = glm::length(glm::vec3(c.canvasToWorld[3]) - eye);
            order_.push_back({c.sortingOrder, distance, i});
        }
        // Leaving here skips the upload too, so a camera that sees no canvas costs only the scan.
        if (order_.empty()) return;
        // Before is strict, so canvases equal in order and distance keep their order in the list.
        for (std::size_t i = 1; i < order_.size(); ++i) {  // few: an insertion sort, no buffer
            const Seen s = order_[i];
            std::size_t j = i;
            for (; j > 0 && s.Before(order_[j - 1]); --j) order_[j] = order_[j - 1];
            order_[j] = s;
        }
        Upload();
        // The caller's uniforms are saved whole, because the scene drawn after the canvases may
        // still need them.
        const CameraUniforms saved = device.camera;
        device.camera.viewProjection = view.viewProjection;
        for (const Seen& s : order_) DrawCanvas(device, list_.canvases[s.index], false);
        device.camera = saved;
        Finish(false);
    }

    void DrawOverlay(GlDevice& device, World& world, glm::ivec2 frameSize) override {
        Prepare(world);
        // Cleared before the early return below, so that a frame without overlay canvases also
        // gets a fresh list next time. Nothing else clears it.
        built_ = false;  // the next frame builds again
        bool any = false;
        for (const UiCanvasDraw& c : list_.canvases)
            any |= c.mode == RenderMode::ScreenSpaceOverlay;
        if (!any) return;
        Upload();
        const CameraUniforms saved = device.camera;
        const glm::vec2 size(frameSize);
        device.camera = {};
        // One unit is one pixel with the origin at the bottom left: in a 1920 x 1080 frame the
        // point (960, 540) lands at the centre, (0, 0) in clip space. glScissor counts from the
        // same corner, so clips need no flip.
        device.camera.projection = glm::ortho(0.f, size.x, 0.f, size.y, -1.f, 1.f);
        device.camera.viewProjection = device.camera.projection;
        device.camera.screenParams = {size.x, size.y, 1.f / size.x, 1.f / size.y};
        for (const UiCanvasDraw& c : list_.canvases)
            if (c.mode == RenderMode::ScreenSpaceOverlay) DrawCanvas(device, c, true);
        device.camera = saved;
        Finish(true);
    }

private:
    // A world-space canvas needs its layer's bit in the culling mask: layer 5 is seen when bit 5
    // is set. A camera canvas ignores the mask and matches its own camera only; an overlay canvas
    // matches none.
    static bool DrawnBy(const UiCanvasDraw& c, const CameraView& view) {
        if (c.mode == RenderMode::WorldSpace) return (view.cullingMask >> c.layer & 1u) != 0;
        return c.mode == RenderMode::ScreenSpaceCamera && c.camera.Get() == &view.camera;
    }

    // The list is built once per rendered frame: at the first camera's call, or the overlay's.
    void Prepare(World& world) {
        if (built_) return;
        builder_.Build(world, list_);
        built_ = true;
        uploaded_ = false;
    }

    // Sends the list at most once per build. Both draw methods call it only after they have found
    // a canvas to draw.
    void Upload() {
        if (uploaded_) return;
        uploaded_ = true;
        if (!stream_) {
            stream_ = std::make_unique<StreamBuffer>(
                std::vector<StreamAttribute>{
                    {0, 2, GL_FLOAT, false, offsetof(UiVertex, position)},
                    {3, 2, GL_FLOAT, false, offsetof(UiVertex, uv)},
                    {4, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color)}},
                static_cast<std::uint32_t>(sizeof(UiVertex)));
        }
        const std::uint32_t quads = list_.QuadCount();
        // Indices depend only on the quad's number, so just the missing ones are added: growing
        // from 10 to 12 quads appends quads 10 and 11, over vertices 40 to 47. A shorter list
        // leaves the surplus in place and uploads only its own part.
        for (std::uint32_t q = static_cast<std::uint32_t>(indices_.size() / 6); q < quads; ++q) {
            const std::uint32_t v = q * 4;
            indices_.insert(indices_.end(), {v, v + 1, v + 2, v + 2, v + 3, v});
        }
        // A frame that draws what the last one drew uploads nothing.
        const std::size_t bytes = list_.vertices.size() * sizeof(UiVertex);
        // Equal vertex counts mean equal quad counts, so the indices in the buffer still fit as
        // well.
        if (list_.vertices.size() == sent_.size() &&
            std::memcmp(list_.vertices.data(), sent_.data(), bytes) == 0)
            return;
        sent_.assign(list_.vertices.begin(), list_.vertices.end());
        stream_->Upload(list_.vertices.data(), list_.vertices.size() * sizeof(UiVertex),
                        indices_.data(), static_cast<std::size_t>(quads) * 6);
    }

    void DrawCanvas(GlDevice& device, const UiCanvasDraw& c, bool screen) {
        stream_->Bind();
        // Forces a full Use for the canvas's first batch, since the object-to-world matrix changes
        // from canvas to canvas and is set only there.
        lastProgram_ = nullptr;
        bool stencilCleared = false;
        const glm::mat4 toWorld = screen ? glm::mat4(1.f) : c.canvasToWorld;
        for (std::uint32_t i = c.firstBatch; i < c.firstBatch + c.batchCount; ++i) {
            const UiBatch& b = list_.batches[i];
            if (b.kind == UiBatchKind::MaskPush && !stencilCleared) {
                if (screen) glDisable(GL_SCISSOR_TEST);  // (a camera's keeps to its viewport)
                // glClear obeys the stencil write mask, and an earlier masked draw leaves that at
                // 0, which would turn the clear into nothing. The clear happens once per canvas,
                // before its first mask, so marks from another canvas cannot leak in.
                glStencilMask(0xFF);
                glClearStencil(0);
                glClear(GL_STENCIL_BUFFER_BIT);
                stencilCleared = true;
            }
            DrawBatch(device, b, toWorld, screen);
        }
    }

    // Sets program, clip and stencil for one batch, then draws its quads. Quads 3 and 4 (firstQuad
    // 3, quadCount 2) use vertices 12 to 19 and 12 indices starting at index 18, which is byte 72.
    void DrawBatch(GlDevice& device, const UiBatch& b, const glm::mat4& toWorld, bool screen) {
        const Material* material = b.material.get();
        const Shader* shader =
            material && material->GetShader() ? material->GetShader().get() : DefaultShader();
        if (!shader || shader->passes.empty()) return;
        const bool mask = b.kind != UiBatchKind::Draw;
        const bool shaderClip = b.clipped && !screen;
        const std::vector<std::string>& keywords =
            material ? material->Keywords()
                     : (mask ? (shaderClip ? kMaskClip : kMask) : (shaderClip ? kClip : kPlain));
        GlProgram* program = device.Program(*shader, 0, keywords);
        if (!program) program = device.ErrorProgram();
        if (!program) return;
        // Consecutive batches of one program and material differ only in their texture (an
        // untextured one sets every uniform again, which binds white).
        if (program != lastProgram_ || material != lastMaterial_ || !b.texture) {
            device.ApplyState(shader->passes[0]);
            device.Use(*program, material, toWorld, nullptr);
            lastProgram_ = program;
            lastMaterial_ = material;
        }
        if (b.texture) device.SetTexture(*program, "_MainTex", *b.texture);

        if (b.clipped && screen) {
            // Both edges are rounded and the width is taken from the results, so rectangles that
            // share an edge meet without gap or overlap. With x 10.4 and width 20.3 the edges are
            // 10 and 31, giving 21 pixels.
            const GLint x0 = static_cast<GLint>(std::lround(b.clip.x));
            const GLint y0 = static_cast<GLint>(std::lround(b.clip.y));
            const GLint x1 = static_cast<GLint>(std::lround(b.clip.x + b.clip.width));
            const GLint y1 = static_cast<GLint>(std::lround(b.clip.y + b.clip.height));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else if (screen) {
            glDisable(GL_SCISSOR_TEST);
        }
        if (shaderClip) {
            // The location is looked up in whichever program GL has current, which also covers the
            // error program. It is -1 where the shader has no such uniform, and then nothing is
            // set.
            GLint current = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &current);
            const GLint at = glGetUniformLocation(static_cast<GLuint>(current), "_ClipRect");
            if (at >= 0)
                glUniform4f(at, b.clip.x, b.clip.y, b.clip.x + b.clip.width,
                            b.clip.y + b.clip.height);
        }

        switch (b.kind) {
            case UiBatchKind::Draw:
                // Content under masks shows only where the depth equals its own, and writes no
                // stencil.
                if (b.stencil > 0) {
                    glEnable(GL_STENCIL_TEST);
                    glStencilFunc(GL_EQUAL, b.stencil, 0xFF);
                    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                    glStencilMask(0);
                } else {
                    glDisable(GL_STENCIL_TEST);
                }
                break;
            case UiBatchKind::MaskPush:
                // A mask at depth 2 passes only where its parent left 1 and raises those pixels to
                // 2, so nested masks intersect. Pixels that fail the stencil or depth test keep
                // their value.
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_EQUAL, b.stencil - 1, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
                glStencilMask(0xFF);
                break;
            case UiBatchKind::MaskPop:
                // Draws the same test in reverse: pixels at this depth drop by one, which restores
                // the parent's mask for the batches that follow.
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_EQUAL, b.stencil, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
                glStencilMask(0xFF);
                break;
        }
        if (!b.writeColor) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // With the range of vertices given, the driver need not scan the indices for it.
        glDrawRangeElements(GL_TRIANGLES, b.firstQuad * 4, (b.firstQuad + b.quadCount) * 4 - 1,
                            static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
                                std::size_t(b.firstQuad) * 6 * sizeof(std::uint32_t))));
        // Put back at once, since the next batch does not set the colour mask unless it hides its
        // own colour.
        if (!b.writeColor) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    // Looks the shader up until it is found and then keeps it, so a pass made before the shader is
    // registered picks it up later.
    const Shader* DefaultShader() {
        if (!shader_) shader_ = Shader::Find("UI/Default");
        return shader_.get();
    }

    // Returns the GL state the batches changed. The scissor is switched off only after the
    // overlay, because a camera's scissor holds it to its viewport.
    static void Finish(bool screen) {
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        if (screen) glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    UiDrawBuilder builder_;
    UiDrawList list_;
    std::vector<std::uint32_t> indices_;  // two triangles per quad, kept as the list grows
    std::unique_ptr<StreamBuffer> stream_;
    std::shared_ptr<Shader> shader_;
    const GlProgram* lastProgram_ = nullptr;  // in use (within one canvas's draws)
    const Material* lastMaterial_ = nullptr;
    // Whether list_ belongs to the current frame; uploaded_ says the same of the buffer and is
    // cleared by each build.
    bool built_ = false;
    std::vector<UiVertex> sent_;  // what the buffer holds
    struct Seen {
        int sortingOrder;
        float distance;
        std::uint32_t index;
        bool Before(const Seen& o) const {
            return sortingOrder != o.sortingOrder ? sortingOrder < o.sortingOrder
                                                  : distance > o.distance;
        }
    };
    std::vector<Seen> order_;  // the world-space canvases of the camera being drawn
    bool uploaded_ = false;
};

}  // namespace

std::unique_ptr<CanvasPass> MakeUiCanvasPass() {
    return std::make_unique<UiCanvasPass>();
}

}  // namespace engine::gl
