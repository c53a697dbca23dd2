#pragma once
// The quads of an image's shapes, in its rectangle's own space: simple (optionally keeping
// the sprite's aspect), sliced (nine parts, borders unscaled), tiled and filled (horizontal,
// vertical, radial about a corner, an edge's middle or the centre). Texture coordinates are
// y-up over the sprite (0,0 its lower-left corner).
//
//   engine::UiQuadWriter w{list.vertices, node.map, engine::PackColor(image->color, alpha)};
//   engine::AppendImageQuads(*image, node.rect, w);
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/ui/RectTransform.h"
#include "engine/uidraw/UiDrawList.h"

namespace engine {

class Image;
class RawImage;

// Straight RGBA8 of a colour with its alpha multiplied by `alpha` (channels clamped).
std::array<std::uint8_t, 4> PackColor(const Color& c, float alpha);

// Appends quads, mapping positions from a rectangle's space onto the canvas plane.
struct UiQuadWriter {
    std::vector<UiVertex>& out;
    ScreenMap map;
    std::array<std::uint8_t, 4> color{255, 255, 255, 255};

    // Corners and texture coordinates: lower left, upper left, upper right, lower right.
    void Quad(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv);
    // An axis-aligned quad and its texture rectangle (uv min and max, y-up).
    void Box(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax);
};

// The rectangle a simple or filled image draws in: its own, or the sprite's aspect fitted
// inside it about the pivot (origin of `rect`'s space) when preserveAspect is set.
Rect ImageDrawRect(const Image& image, const Rect& rect);
void AppendImageQuads(const Image& image, const Rect& rect, UiQuadWriter& w);
void AppendRawImageQuads(const RawImage& image, const Rect& rect, UiQuadWriter& w);

// Tiled images repeat their sprite at most this many times (larger tiles beyond).
inline constexpr int kMaxTiles = 4096;

}  // namespace engine
