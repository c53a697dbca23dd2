#pragma once
// An RGBA colour with components from 0 to 1.
namespace engine {

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
