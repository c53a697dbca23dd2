#pragma once
// Images: a sprite (a texture) tinted by a colour, optionally filled only in part; raw
// images show a texture directly (for example a video frame or a camera picture).
//
//   auto* fill = bar->AddComponent<engine::Image>();
//   fill->type = engine::ImageType::Filled;
//   fill->fillMethod = engine::FillMethod::Horizontal;
//   fill->fillAmount = 0.25f;               // a quarter shown
//
// A sliced image keeps its sprite's borders (spriteBorder: left, bottom, right and top, in
// sprite pixels, one pixel a rect unit) unscaled and stretches the middle; a tiled one
// repeats the sprite at its size from the lower-left corner. Fills: Horizontal from the
// left (origin 0) or right (1); Vertical from the bottom (0) or top (1); Radial90 about a
// corner (0 lower left, 1 upper left, 2 upper right, 3 lower right); Radial180 about the
// middle of an edge (0 bottom, 1 left, 2 top, 3 right); Radial360 about the centre,
// starting towards an edge (0 bottom, 1 right, 2 top, 3 left).
#include <array>
#include <memory>

#include "engine/content/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    std::shared_ptr<Texture> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.f;  // 0..1, used by Filled images
    bool fillClockwise = true;
    int fillOrigin = 0;
    bool preserveAspect = false;
    std::array<float, 4> spriteBorder{0.f, 0.f, 0.f, 0.f};  // left, bottom, right, top

    // Clamps to 0..1, as every fill is.
    void SetFillAmount(float amount);
    bool HasContent() const override;
    glm::vec2 PreferredSize() const override;
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<Image>& t);
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    std::array<float, 4> uvRect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height in the texture

    bool HasContent() const override { return color.a > 0.f; }
    glm::vec2 PreferredSize() const override;
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<RawImage>& t);
};

}  // namespace engine
