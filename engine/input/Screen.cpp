/*
 * Holds one process-wide screen state and turns size text into numbers. The accessors share a
 * single function-local static, so a change made through one caller is seen by the others.
 * ParseSize only returns a size; nothing changes until that size is given to SetSize.
 */
#include "engine/input/Screen.h"

#include <charconv>

namespace engine {
namespace {

struct State {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    glm::vec4 safeArea{0.f, 0.f, static_cast<float>(Screen::kDefaultWidth),
                       static_cast<float>(Screen::kDefaultHeight)};
    float dpi = 96.f;
};

State& TheState() {
    static State s;
    return s;
}

bool ParseSide(std::string_view text, int& out) {
    // Six digits always fit an int. The digit loop is needed because from_chars alone would accept
    // a leading minus.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int Screen::Width() {
    return TheState().width;
}

int Screen::Height() {
    return TheState().height;
}

bool Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    State& s = TheState();
    s.width = width;
    s.height = height;
    // This overwrites an earlier safe area, so call SetSafeArea after SetSize.
    s.safeArea = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    return true;
}

glm::vec4 Screen::SafeArea() {
    return TheState().safeArea;
}

void Screen::SetSafeArea(const glm::vec4& area) {
    TheState().safeArea = area;
}

float Screen::Dpi() {
    return TheState().dpi;
}

void Screen::SetDpi(float dpi) {
    // Zero, negative and NaN values fail this comparison and leave the old dpi.
    if (dpi > 0.f) TheState().dpi = dpi;
}

void Screen::Reset() {
    TheState() = State{};
}

Result<glm::ivec2> Screen::ParseSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    int w = 0;
    int h = 0;
    // "720x1280" splits at index 3; a second x would land in the height text and fail its digit
    // test.
    if (x == std::string_view::npos || !ParseSide(text.substr(0, x), w) ||
        !ParseSide(text.substr(x + 1), h))
        return Status::Error("expected the screen size as WIDTHxHEIGHT, for example 1080x1920");
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return Status::Error("each side of the screen must be between 1 and " +
                             std::to_string(kMaxSide) + " pixels");
    return glm::ivec2(w, h);
}

}  // namespace engine
