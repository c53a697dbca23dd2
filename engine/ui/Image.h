#pragma once
// Images: a sprite (a texture) tinted by a colour, optionally filled only in part; raw
// images show a texture directly (for example a video frame or a camera picture).
//
//   auto* fill = bar->AddComponent<engine::Image>();
//   fill->type = engine::ImageType::Filled;
//   fill->fillMethod = engine::FillMethod::Horizontal;
//   fill->fillAmount = 0.25f;               // a quarter shown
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
