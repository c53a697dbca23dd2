#pragma once
// What the user interface draws in a frame: the root canvases in drawing order, each a run
// of batches over one vertex array of quads (four vertices each: lower left, upper left,
// upper right, lower right). Positions are in the canvas's own plane: screen pixels from the
// bottom-left for screen-space canvases, rect units for a world-space canvas (its
// `canvasToWorld` places them in the world). Colours are straight (not premultiplied) RGBA8:
// the graphic's colour with its fade groups' alpha in the alpha channel. Texture coordinates
// are y-up (0,0 the picture's lower-left corner, as the renderer samples every texture).
//
//   engine::UiDrawList list;                  // kept across frames: its storage is reused
//   engine::BuildUiDrawList(world, list);     // engine/uidraw/UiDrawBuilder.h
//   for (const engine::UiCanvasDraw& c : list.canvases)
//       for (std::uint32_t b = c.firstBatch; b < c.firstBatch + c.batchCount; ++b)
//           Draw(list.batches[b], &list.vertices[list.batches[b].firstQuad * 4]);
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;
class Material;
class Texture;

struct UiVertex {
    glm::vec2 position{0.f};
    glm::vec2 uv{0.f};
    std::array<std::uint8_t, 4> color{255, 255, 255, 255};  // straight alpha
};

enum class UiBatchKind {
    Draw = 0,      // draws where the stencil equals `stencil`
    MaskPush = 1,  // where the stencil equals `stencil` - 1 and the shape covers, adds 1
    MaskPop = 2,   // takes the 1 back (after the mask's children); draws no colour
};

// Consecutive quads that share texture, material and clip state: one draw.
struct UiBatch {
    UiBatchKind kind = UiBatchKind::Draw;
    std::shared_ptr<Texture> texture;    // null: plain white
    std::shared_ptr<Material> material;  // null: "UI/Default"
    bool clipped = false;                // by the RectMask2Ds above it
    Rect clip;                           // in the canvas's plane
    int stencil = 0;                     // the number of Masks it lies under
    bool writeColor = true;              // false for a hidden mask graphic
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

struct UiCanvasDraw {
    Ref<Canvas> canvas;
    RenderMode mode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    int layer = 0;                 // the canvas object's layer (world-space: cameras that see it)
    Ref<Camera> camera;            // ScreenSpaceCamera: the camera that draws it
    glm::mat4 canvasToWorld{1.f};  // WorldSpace and ScreenSpaceCamera
    std::uint32_t firstBatch = 0;
    std::uint32_t batchCount = 0;
};

struct UiDrawList {
    std::vector<UiCanvasDraw> canvases;  // drawing order: the topmost last
    std::vector<UiBatch> batches;
    std::vector<UiVertex> vertices;  // 4 per quad
    glm::vec2 screen{0.f};           // the screen size it was built for

    std::uint32_t QuadCount() const { return static_cast<std::uint32_t>(vertices.size() / 4); }
    // Keeps the storage.
    void Clear() {
        canvases.clear();
        batches.clear();
        vertices.clear();
    }
};

}  // namespace engine
