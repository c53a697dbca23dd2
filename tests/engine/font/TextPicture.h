#pragma once
// A layout drawn on the CPU: every glyph quad composited from the atlas onto a picture, so
// tests can read the pixels a user would see and write them to a PNG to look at.
//
//   engine::TextLayout layout;
//   engine::LayoutText(request, layout);
//   TextPicture picture(400, 100);                // dark grey
//   picture.Draw(layout);                         // glyphs at the box's top-left corner
//   picture.WritePng("/tmp/vireo-text.png");
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/font/TextLayout.h"

namespace engine::test {

class TextPicture {
public:
    TextPicture(int width, int height);

    // Composites the layout's glyphs with the box's top-left corner at `origin` (pixels), at
    // `scale` pixels per box unit (the layout's own scale).
    void Draw(const TextLayout& layout, glm::vec2 origin = {0.f, 0.f}, float scale = 1.f);
    // Outlines a rectangle one pixel wide (to show a box around the text).
    void Outline(glm::vec2 min, glm::vec2 max, std::uint32_t rgba);
    bool WritePng(const std::string& path) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel at (x, y) as 0xRRGGBBAA.
    std::uint32_t At(int x, int y) const;
    // How far the pixel is from the background (0: untouched).
    int Ink(int x, int y) const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace engine::test
