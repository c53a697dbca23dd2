/*
 * Computes a square picture pixel by pixel from nothing but its number and size, so the same
 * arguments give the same bytes. The number selects a hue and a pattern; FromHue makes a dark and
 * a light shade of that hue. For each pixel Pattern returns a weight from 0 to 1, which blends the
 * two shades before Byte rounds them to 8 bits.
 */
#include "tools/vireo-demo-covers/CoverPicture.h"

#include <algorithm>
#include <cmath>

namespace vireo::democovers {
namespace {

struct Rgb {
    float r, g, b;
};

// A colour of the given hue (0..1) at full saturation, with the given lightness (0..1).
Rgb FromHue(float hue, float lightness) {
    const auto channel = [&](float offset) {
        // The hue wraps at 1 and is stretched to six sectors. For hue 0 red has h = 0 and v = 1,
        // while green (h = 4) and blue (h = 2) both clamp to 0, giving pure red.
        float h = std::fmod(hue + offset, 1.0f) * 6.0f;
        float v = std::clamp(std::fabs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
        // Below 0.5 the colour is scaled towards black, above it mixed towards white. Red becomes
        // (0.64, 0, 0) at lightness 0.32 and (1, 0.36, 0.36) at 0.68.
        return lightness < 0.5f ? v * 2.0f * lightness : v + (1.0f - v) * (2.0f * lightness - 1.0f);
    };
    return {channel(0.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f)};
}

// How much of the light shade a pixel takes (0..1); u and v run from 0 to 1.
float Pattern(int pattern, float u, float v) {
    constexpr float kPi = 3.14159265f;
    const float du = u - 0.5f, dv = v - 0.5f;
    const float radius = std::sqrt(du * du + dv * dv);
    switch (pattern) {
        case 0:  // vertical stripes
            return std::fmod(u * 8.0f, 1.0f) < 0.5f ? 1.0f : 0.0f;
        case 1:  // checkerboard
            // Adding the column and row of a 6 by 6 grid makes neighbouring cells differ in
            // parity.
            return (static_cast<int>(u * 6.0f) + static_cast<int>(v * 6.0f)) % 2 ? 1.0f : 0.0f;
        case 2:  // rings
            return std::fmod(radius * 14.0f, 1.0f) < 0.5f ? 1.0f : 0.0f;
        case 3:  // diagonal stripes
            return std::fmod((u + v) * 6.0f, 1.0f) < 0.5f ? 1.0f : 0.0f;
        case 4: {  // dots
            const float cu = std::fmod(u * 5.0f, 1.0f) - 0.5f,
                        cv = std::fmod(v * 5.0f, 1.0f) - 0.5f;
            // 0.09 is 0.3 squared, so a dot has a radius of 0.3 of its cell, and comparing squares
            // needs no root.
            return cu * cu + cv * cv < 0.09f ? 1.0f : 0.0f;
        }
        case 5:  // glow from the centre
            return std::clamp(1.0f - radius * 1.6f, 0.0f, 1.0f);
        case 6:  // waves
            return v < 0.5f + 0.15f * std::sin(u * 4.0f * kPi) ? 1.0f : 0.0f;
        default:  // sun rays
            // atan2 divided by pi, plus 1, runs from 0 to 2, so the factor 6 gives twelve light
            // rays around the centre.
            return std::fmod((std::atan2(dv, du) / kPi + 1.0f) * 6.0f, 1.0f) < 0.5f ? 1.0f : 0.0f;
    }
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::vector<std::uint8_t> DrawCover(int number, int size) {
    constexpr float kGoldenTurn = 0.6180339887f;
    // Number 0 has hue 0.02, number 1 about 0.638, and number 2 about 1.256, which wraps to 0.256.
    // Numbers 0 and 8 share a pattern but not a hue.
    const float hue = std::fmod(0.02f + static_cast<float>(number) * kGoldenTurn, 1.0f);
    const Rgb dark = FromHue(hue, 0.32f), light = FromHue(hue, 0.68f);
    const int pattern = number % kPatternCount;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 3);
    std::size_t at = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Adding 0.5 samples the middle of the pixel, which keeps u and v strictly between 0
            // and 1.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float t = Pattern(pattern, u, v);
            pixels[at++] = Byte(dark.r + (light.r - dark.r) * t);
            pixels[at++] = Byte(dark.g + (light.g - dark.g) * t);
            pixels[at++] = Byte(dark.b + (light.b - dark.b) * t);
        }
    }
    return pixels;
}

}  // namespace vireo::democovers
