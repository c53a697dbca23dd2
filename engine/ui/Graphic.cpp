/*
 * Implements the shared parts of graphics: the size an image asks for in a layout, whether it has
 * anything to draw, its piece of the screen dump and the registration of its fields by name. The
 * dump is built by appending to the caller's string, with FormatColor turning the tint into hex
 * digits. QuoteForDump is the matching helper for free text, which it keeps on one line.
 */
#include "engine/ui/Graphic.h"

#include <fmt/core.h>
#include <algorithm>
#include <cmath>

#include "engine/core/Describe.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace engine {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("material", &Graphic::material);
}

std::string FormatColor(const Color& c) {
    auto byte = [](float v) {
        // A NaN or infinite channel counts as 0, because lround has no usable result for it. The
        // rest is clamped and rounded to nearest: 0.5 gives 127.5, then 128, printed as 80.
        return static_cast<int>(
            std::lround(std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f) * 255.f));
    };
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

std::string QuoteForDump(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, fail the control test below
        // and are copied unchanged.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7F) {
            out += fmt::format("\\x{:02X}", u);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// ---- Image ------------------------------------------------------------------------------

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.f, 1.f);
}

bool Image::HasContent() const {
    return color.a > 0.f && (type != ImageType::Filled || fillAmount > 0.f);
}

glm::vec2 Image::PreferredSize() const {
    // Sliced and tiled images fit a rectangle of any size, so they ask for none, like an image
    // without a sprite.
    if (!sprite || type == ImageType::Sliced || type == ImageType::Tiled) return {0.f, 0.f};
    return {static_cast<float>(sprite->Width()), static_cast<float>(sprite->Height())};
}

void Image::AppendDumpState(std::string& out) const {
    out += "image";
    if (sprite) out += " '" + sprite->Name() + "'";
    out += " " + FormatColor(color);
    if (type == ImageType::Filled) out += fmt::format(" fill {:.2f}", fillAmount);
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("spriteBorder", &Image::spriteBorder);
}

// ---- RawImage ---------------------------------------------------------------------------

glm::vec2 RawImage::PreferredSize() const {
    if (!texture) return {0.f, 0.f};
    // A partial uvRect shrinks the size: a texture 512 wide with a uv width of 0.5 asks for 256.
    return {texture->Width() * uvRect[2], texture->Height() * uvRect[3]};
}

void RawImage::AppendDumpState(std::string& out) const {
    out += "raw image";
    if (texture)
        out += fmt::format(" '{}' {}x{}", texture->Name(), texture->Width(), texture->Height());
    out += " " + FormatColor(color);
}

void RawImage::Describe(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
}

}  // namespace engine
