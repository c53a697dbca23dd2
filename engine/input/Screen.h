#pragma once
// The screen the user interface is laid out on: its size in pixels and its safe area. A
// window sets it when it opens or resizes; headless runs take it from `--screen WxH`.
//
//   engine::Screen::SetSize(1080, 1920);
//   glm::vec2 size = engine::Screen::Size();           // (1080, 1920)
//   auto size = engine::Screen::ParseSize("720x1280");  // size->x == 720, size->y == 1280
//   if (!size) std::cerr << size.error();
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

#include "engine/core/Status.h"

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
    static constexpr int kMaxSide = 16384;

    static int Width();
    static int Height();
    static glm::vec2 Size() { return {static_cast<float>(Width()), static_cast<float>(Height())}; }
    // Sizes outside 1..kMaxSide on either side are refused (returns false, keeps the size).
    // The safe area is reset to the whole screen.
    static bool SetSize(int width, int height);
    // The part of the screen not covered by notches and rounded corners, in pixels from the
    // bottom-left corner: (x, y, width, height). The whole screen unless set.
    static glm::vec4 SafeArea();
    static void SetSafeArea(const glm::vec4& area);
    // Dots per inch of the display (96 unless set).
    static float Dpi();
    static void SetDpi(float dpi);
    // Back to the default size, safe area and dpi (tests).
    static void Reset();

    // Parses "WxH" (for example "1080x1920") into (width, height); the reason of a refusal.
    static Result<glm::ivec2> ParseSize(std::string_view text);
};

}  // namespace engine
