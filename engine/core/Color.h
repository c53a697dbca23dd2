#pragma once
// An RGBA colour of four floats (0 to 1 on screen; eased colours may overshoot with curves
// that do, so channels are not clamped).
//
//   engine::Color c{1.f, 0.5f, 0.f, 1.f};
//   engine::Color range = engine::Color{0, 0, 0, 1} - c;   // per channel
namespace engine {

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    friend bool operator==(const Color&, const Color&) = default;
    friend Color operator-(const Color& x, const Color& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
};

}  // namespace engine
