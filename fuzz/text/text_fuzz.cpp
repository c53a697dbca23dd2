// Texts from arbitrary bytes (catalogue names and descriptions reach the screen as rich text):
// laid out in some box, at some size, alignment and scale, never a crash, and a text that fits
// its box keeps its glyphs inside it. The first four bytes choose the request; the rest is the
// text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/font/TextLayout.h"

namespace {

bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    engine::TextRequest r;
    r.richText = data[0] & 1;
    r.wrap = data[0] & 2;
    r.bold = data[0] & 4;
    r.italic = data[0] & 8;
    r.horizontal = static_cast<engine::HorizontalAlign>(((data[0] >> 4) & 3) % 3);
    r.vertical = static_cast<engine::VerticalAlign>((data[0] >> 6) % 3);
    r.fontSize = 1 + data[1] % 64;
    r.boxSize = {static_cast<float>(data[2]) * 2.f, static_cast<float>(data[3]) * 2.f};
    r.scale = 1.f + static_cast<float>(data[1] >> 6) * 0.5f;
    r.text = std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4);

    static engine::TextLayout layout;
    engine::LayoutText(r, layout);
    const bool fits = !layout.overflow && r.boxSize.x > 0.f;
    for (const engine::GlyphQuad& q : layout.glyphs) {
        if (!Finite(q.min) || !Finite(q.max) || q.uvMin.x < 0.f || q.uvMax.x > 1.f ||
            q.uvMin.y < 0.f || q.uvMax.y > 1.f)
            __builtin_trap();
        if (fits && (q.min.x < -1e-3f || q.max.x > r.boxSize.x + 1e-3f)) __builtin_trap();
    }
    const glm::vec2 preferred = engine::PreferredTextSize(r);
    if (!Finite(preferred) || preferred.x < 0.f || preferred.y < 0.f) __builtin_trap();
    return 0;
}
