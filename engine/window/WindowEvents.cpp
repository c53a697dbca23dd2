/*
 * Turns SDL events into presses, releases, keys and typed text on an InputFeed, using a small
 * state machine for the pointer. Mouse drag, Ctrl pinch and wheel pinch share two synthetic finger
 * ids, so gesture_ admits one at a time and EndGesture lifts whatever that one pressed. Translate
 * handles events as they arrive but only records wheel movement; EndFrame, called after the
 * frame's events, feeds it on and times the wheel's rest. Touch-screen fingers bypass the gesture
 * state.
 */
#include "engine/window/WindowEvents.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Screen.h"

namespace engine {
namespace {

// Floor for the wheel pinch, whose distance shrinks by a factor per step: from 200, the 32nd step
// inwards would fall below 10. It keeps the two fingers from converging on one point.
constexpr float kMinPinchDistance = 10.f;

// Drawable pixels per window unit on each axis; the divisor is at least 1, so a zero-sized window
// does not divide by zero.
glm::vec2 Scale(const WindowGeometry& g) {
    return {static_cast<float>(g.drawable.x) / static_cast<float>(std::max(g.window.x, 1)),
            static_cast<float>(g.drawable.y) / static_cast<float>(std::max(g.window.y, 1))};
}

// The centre of the window pixel (x, y), counted from the top-left, in drawable pixels from
// the bottom-left.
glm::vec2 FromWindow(int x, int y, const WindowGeometry& g) {
    const glm::vec2 s = Scale(g);
    // With a window 100 units high and a scale of 2, y = 0 gives 199 and y = 99 gives 1.
    return {(static_cast<float>(x) + 0.5f) * s.x,
            (static_cast<float>(g.window.y - y) - 0.5f) * s.y};
}

// A touch-screen position, 0..1 from the top-left, in drawable pixels from the bottom-left.
glm::vec2 FromNormalised(float x, float y, const WindowGeometry& g) {
    return {x * static_cast<float>(g.drawable.x), (1.f - y) * static_cast<float>(g.drawable.y)};
}

glm::vec2 Centre(const WindowGeometry& g) {
    return glm::vec2(g.drawable) * 0.5f;
}

// Leaves `key` unwritten when it returns false, so the result must be checked before the key is
// read.
bool IsKey(SDL_Keycode sym, Key& key) {
    switch (sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            key = kBackKey;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = Key::Return;
            return true;
        case SDLK_BACKSPACE:
            key = Key::Backspace;
            return true;
        case SDLK_TAB:
            key = Key::Tab;
            return true;
        case SDLK_SPACE:
            key = Key::Space;
            return true;
        case SDLK_DELETE:
            key = Key::Delete;
            return true;
        case SDLK_LEFT:
            key = Key::LeftArrow;
            return true;
        case SDLK_RIGHT:
            key = Key::RightArrow;
            return true;
        case SDLK_UP:
            key = Key::UpArrow;
            return true;
        case SDLK_DOWN:
            key = Key::DownArrow;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Sets the fingers level, half the distance either side: 200 around (300, 400) gives x = 200 and x
// = 400. Pressing again while they are down is how they move.
void WindowEvents::PressPinch(InputFeed& feed, glm::vec2 centre, float distance) {
    const glm::vec2 half(distance * 0.5f, 0.f);
    feed.Press(kMouseFinger, centre - half);
    feed.Press(kPinchFinger, centre + half);
}

// Reflects through centre_, which must be set first: about (270, 480), a pointer at (300, 500)
// puts the second finger at (240, 460).
void WindowEvents::PressMirrored(InputFeed& feed, glm::vec2 at) {
    feed.Press(kMouseFinger, at);
    feed.Press(kPinchFinger, 2.f * centre_ - at);
}

void WindowEvents::EndGesture(InputFeed& feed) {
    if (gesture_ == Gesture::None) return;
    feed.Release(kMouseFinger);
    // A plain mouse drag pressed one finger only; both kinds of pinch pressed two.
    if (gesture_ != Gesture::Mouse) feed.Release(kPinchFinger);
    gesture_ = Gesture::None;
}

WindowAction WindowEvents::Translate(const SDL_Event& event, const WindowGeometry& geometry,
                                     InputFeed& feed) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // Touch screens also report as a mouse; their fingers come as touches.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            pointer_ = FromWindow(event.button.x, event.button.y, geometry);
            if (gesture_ != Gesture::None) break;  // one gesture at a time
            // Ctrl is consulted only at the press, so letting it go mid-drag does not change the
            // gesture. The centre is likewise fixed here for the whole drag.
            if (ctrl_) {
                gesture_ = Gesture::CtrlPinch;
                centre_ = Centre(geometry);
                PressMirrored(feed, pointer_);
            } else {
                gesture_ = Gesture::Mouse;
                feed.Press(kMouseFinger, pointer_);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer_ = FromWindow(event.motion.x, event.motion.y, geometry);
            if (gesture_ == Gesture::Mouse) feed.Press(kMouseFinger, pointer_);
            if (gesture_ == Gesture::CtrlPinch) PressMirrored(feed, pointer_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            // A button pressed during a wheel pinch started nothing, so its release must not end
            // that pinch.
            if (gesture_ == Gesture::Mouse || gesture_ == Gesture::CtrlPinch) EndGesture(feed);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float steps = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps == 0.f) break;
            if (gesture_ == Gesture::None) {
                gesture_ = Gesture::WheelPinch;
                // pointer_ starts at -1, so a wheel turned before any mouse position is known
                // pinches around the middle of the drawable.
                wheelCentre_ = pointer_.x >= 0.f ? pointer_ : Centre(geometry);
                wheelDistance_ = kWheelPinchDistance;
                PressPinch(feed, wheelCentre_, wheelDistance_);
                wheelBegan_ = true;
            }
            if (gesture_ != Gesture::WheelPinch) break;
            // Two steps at once turn 200 into 242, one step back gives about 182. Only the
            // distance is stored, so several wheel events in a frame become one finger move.
            wheelDistance_ =
                std::max(kMinPinchDistance, wheelDistance_ * std::pow(kWheelStepFactor, steps));
            wheelMoved_ = true;
            wheelLastMs_ = event.wheel.timestamp;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            feed.Press(static_cast<int>(event.tfinger.fingerId),
                       FromNormalised(event.tfinger.x, event.tfinger.y, geometry));
            break;
        case SDL_FINGERUP:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            feed.Release(static_cast<int>(event.tfinger.fingerId));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode sym = event.key.keysym.sym;
            // A Ctrl key's own event decides by its direction; any other key refreshes the flag
            // from its modifier bits.
            ctrl_ = sym == SDLK_LCTRL || sym == SDLK_RCTRL
                        ? down
                        : (event.key.keysym.mod & KMOD_CTRL) != 0;
            Key key;
            if (!IsKey(sym, key)) break;
            if (!down) {
                feed.KeyUp(key);
                break;
            }
            // Auto-repeat must not count as a new key press, though the typed characters below do
            // repeat.
            if (!event.key.repeat) feed.KeyDown(key);
            // Text inputs take erasing and submitting as typed characters, repeats included.
            if (key == Key::Backspace) feed.Type("\b");
            if (key == Key::Return) feed.Type("\n");
            break;
        }
        case SDL_TEXTINPUT:
            feed.Type(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Screen::SetSize(geometry.drawable.x, geometry.drawable.y);
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WindowAction::Close;
            break;
        // Closing the last window makes SDL send a quit event as well, so the caller can receive
        // Close twice for one click.
        case SDL_QUIT:
            return WindowAction::Close;
        default:
            break;
    }
    return WindowAction::None;
}

void WindowEvents::EndFrame(std::uint32_t nowMs, InputFeed& feed) {
    if (gesture_ != Gesture::WheelPinch) return;
    if (wheelBegan_) {
        // The fingers went down at the starting distance in this frame; they move in the next.
        wheelBegan_ = false;
        return;
    }
    // Movement from the pinch's first frame is still flagged here, because the early return above
    // leaves wheelMoved_ set.
    if (wheelMoved_) {
        PressPinch(feed, wheelCentre_, wheelDistance_);
        wheelMoved_ = false;
        return;
    }
    // Unsigned subtraction survives the clock's wrap: last step at 4294967200 and now at 154 still
    // gives 250.
    if (nowMs - wheelLastMs_ >= kWheelPinchRestMs) EndGesture(feed);
}

}  // namespace engine
