#pragma once
// The window's events as the frame's input (private to engine/window: it includes SDL). One
// WindowEvents turns each SDL event into InputFeed calls, as a finger-based device would
// report them:
//   - the left mouse button is finger 0; positions become screen pixels from the bottom-left
//     corner (the centre of the pixel under the pointer), scaled to the drawable;
//   - touch-screen fingers are touches with their own finger ids;
//   - the mouse wheel is a two-finger pinch around the pointer (away from the user spreads
//     the fingers), ended once the wheel has rested for kWheelPinchRestMs;
//   - a drag with Ctrl held is a pinch: a second finger mirrored through the screen's centre;
//   - Escape (and a back key) is the back key, Backspace and Return also type "\b" and "\n",
//     and typed text is typed;
//   - a resize sets the Screen to the drawable size; closing the window is a close request.
//
//   engine::WindowEvents events;
//   SDL_Event e;
//   while (SDL_PollEvent(&e))
//       if (events.Translate(e, geometry, feed) == engine::WindowAction::Close) ...
//   events.EndFrame(SDL_GetTicks(), feed);
#include <SDL.h>

#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/input/Input.h"

namespace engine {

// The window's size in window units (what mouse events use) and its drawable in pixels.
struct WindowGeometry {
    glm::ivec2 window{1, 1};
    glm::ivec2 drawable{1, 1};
};

enum class WindowAction { None, Close };

class WindowEvents {
public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kPinchFinger = 1;  // the second finger of a wheel or Ctrl pinch
    static constexpr float kWheelPinchDistance = 200.f;  // pixels between the fingers at first
    static constexpr float kWheelStepFactor = 1.1f;      // the distance's change per wheel step
    static constexpr std::uint32_t kWheelPinchRestMs = 250;

    WindowAction Translate(const SDL_Event& event, const WindowGeometry& geometry, InputFeed& feed);
    // After the frame's events: moves the wheel pinch's fingers to their new distance, or
    // lifts them once the wheel has rested. `nowMs` is on SDL's clock (SDL_GetTicks).
    void EndFrame(std::uint32_t nowMs, InputFeed& feed);

private:
    enum class Gesture { None, Mouse, CtrlPinch, WheelPinch };
    void PressPinch(InputFeed& feed, glm::vec2 centre, float distance);
    void PressMirrored(InputFeed& feed, glm::vec2 at);
    void EndGesture(InputFeed& feed);

    Gesture gesture_ = Gesture::None;
    bool ctrl_ = false;
    glm::vec2 pointer_{-1.f};  // the pointer in screen pixels (negative: not seen yet)
    glm::vec2 centre_{0.f};    // the screen's centre when the Ctrl pinch began
    // The wheel pinch: its centre, the fingers' distance, whether it moved since the last
    // frame, whether it began in this frame, and the time of its last wheel step.
    glm::vec2 wheelCentre_{0.f};
    float wheelDistance_ = 0.f;
    bool wheelMoved_ = false;
    bool wheelBegan_ = false;
    std::uint32_t wheelLastMs_ = 0;
};

}  // namespace engine
