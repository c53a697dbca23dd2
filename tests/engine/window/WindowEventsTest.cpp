// The window's events as the frames see them: synthetic SDL events go through WindowEvents
// into Input, and the tests read touches, keys, text and the screen size as components do.
#include "engine/window/WindowEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace engine {
namespace {

// SDL_Event is a union, and motion and button events keep their coordinates in different members,
// so `type` decides which one is filled. `button` is ignored for a motion event. Passing
// SDL_TOUCH_MOUSEID as `which` marks the event as imitated by a touch screen.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// The cast cuts towards zero, so half a step would give y 0 and preciseY 0.5. The timestamp
// belongs to the same millisecond clock as the fixture's `nowMs`, which EndFrame receives.
SDL_Event Wheel(float steps, Uint32 timestampMs) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(steps);
    e.wheel.preciseY = steps;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.timestamp = timestampMs;
    return e;
}

// As in SDL, x and y are fractions of the window from 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Copying at most size - 1 bytes into a zeroed event keeps the terminating zero. Longer text is
// cut, possibly inside a UTF-8 character.
SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A window as an input source: each frame translates the events queued for it.
struct WindowInput : ::testing::Test, InputSource {
    World world;
    // Built from `world`, so it has to be declared after it.
    InputCollector collector{world};
    WindowEvents events;
    // The window size comes first, then the drawable size in pixels. Tests may change it between
    // frames, because Collect passes the current value with each event.
    WindowGeometry geometry{{400, 800}, {400, 800}};
    std::vector<SDL_Event> queued;
    Uint32 nowMs = 1000;
    int closes = 0;

    // The destructor undoes this registration, so no source is left registered once its fixture is
    // gone.
    WindowInput() { Input::AddSource(this); }
    ~WindowInput() override { Input::RemoveSource(this); }
    void Collect(InputFeed& feed) override {
        for (const SDL_Event& e : queued) {
            if (events.Translate(e, geometry, feed) == WindowAction::Close) ++closes;
        }
        // Without this a later frame would translate the same events again. EndFrame runs even
        // when nothing was queued, which is how a resting wheel pinch gets to lift.
        queued.clear();
        events.EndFrame(nowMs, feed);
    }
    // One frame with these events, 16 ms after the last.
    void Frame(std::vector<SDL_Event> frameEvents = {}) {
        queued = std::move(frameEvents);
        // The clock moves before the frame runs. A Wheel(steps, nowMs) written in the call was
        // built earlier, so its timestamp is 16 ms older than the time EndFrame sees.
        nowMs += 16;
        world.RunFrame(1 / 60.0);
    }
    // Gives (-1, -1) for a finger that is not down, a point that none of the expected positions
    // uses.
    static glm::vec2 At(int finger) {
        const Touch* t = Input::FindTouch(finger);
        return t ? t->position : glm::vec2(-1.f);
    }
    static TouchPhase Phase(int finger) {
        const Touch* t = Input::FindTouch(finger);
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and a fallback phase is returned.
        EXPECT_TRUE(t) << "finger " << finger << " is not down";
        return t ? t->phase : TouchPhase::Canceled;
    }
    // Gives -1 unless both pinch fingers are down, since a real distance cannot be negative.
    static float Spread() {
        const Touch* a = Input::FindTouch(WindowEvents::kMouseFinger);
        const Touch* b = Input::FindTouch(WindowEvents::kPinchFinger);
        return a && b ? glm::length(a->position - b->position) : -1.f;
    }
};

// A touch lies at the centre of its pixel, scaled to the drawable and flipped in y. In the third
// case x is (100 + 0.5) * 2 = 201 and y is 1600 - (200 + 0.5) * 2 = 1199.
TEST_F(WindowInput, TheLeftButtonIsFingerZeroInDrawablePixelsFromTheBottomLeft) {
    const struct Case {
        const char* name;
        WindowGeometry geometry;
        glm::ivec2 mouse;
        glm::vec2 touch;
    } cases[] = {
        {"top-left pixel", {{400, 800}, {400, 800}}, {0, 0}, {0.5f, 799.5f}},
        {"bottom-right pixel", {{400, 800}, {400, 800}}, {399, 799}, {399.5f, 0.5f}},
        {"a drawable twice the window", {{400, 800}, {800, 1600}}, {100, 200}, {201.f, 1199.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geometry = c.geometry;
        Frame({Mouse(SDL_MOUSEBUTTONDOWN, c.mouse.x, c.mouse.y)});
        EXPECT_EQ(Input::TouchCount(), 1);
        EXPECT_EQ(Phase(0), TouchPhase::Began);
        EXPECT_EQ(At(0), c.touch);
        Frame({Mouse(SDL_MOUSEMOTION, c.mouse.x + 10, c.mouse.y)});
        EXPECT_EQ(Phase(0), TouchPhase::Moved);
        EXPECT_GT(At(0).x, c.touch.x);
        Frame({Mouse(SDL_MOUSEBUTTONUP, c.mouse.x + 10, c.mouse.y)});
        EXPECT_EQ(Phase(0), TouchPhase::Ended);
        // An ended touch can still be read during the frame in which it ends; it takes one more
        // frame to disappear.
        Frame();
        EXPECT_EQ(Input::TouchCount(), 0);
    }
    // Other buttons, moves without a button, and the mouse a touch screen imitates touch
    // nothing.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), Mouse(SDL_MOUSEMOTION, 6, 6),
           Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(WindowInput, TouchScreenFingersKeepTheirIdsAndLandOnTheDrawable) {
    Frame({Finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 8, 0.5f, 1.f)});
    ASSERT_EQ(Input::TouchCount(), 2);
    // x is 0.25 * 400 and y is 800 - 0.25 * 800. Fractions are already continuous positions, so no
    // half pixel is added as for the mouse.
    EXPECT_EQ(At(3), glm::vec2(100.f, 600.f));
    EXPECT_EQ(At(8), glm::vec2(200.f, 0.f));
    Frame({Finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f), Finger(SDL_FINGERUP, 8, 0.5f, 1.f)});
    EXPECT_EQ(Phase(3), TouchPhase::Moved);
    EXPECT_EQ(At(3), glm::vec2(200.f, 400.f));
    EXPECT_EQ(Phase(8), TouchPhase::Ended);
    // Touches the mouse imitates are not a finger.
    Frame({Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)});
    EXPECT_EQ(Input::FindTouch(9), nullptr);
}

TEST_F(WindowInput, TheWheelPinchesAroundThePointerAndLiftsOnceItRests) {
    for (const float steps : {2.f, -2.f}) {
        SCOPED_TRACE(steps > 0 ? "away from the user: spread" : "towards the user: closer");
        Frame({Mouse(SDL_MOUSEMOTION, 99, 399), Wheel(steps, nowMs)});
        // Both fingers went down at the starting distance, around the pointer.
        ASSERT_EQ(Input::TouchCount(), 2);
        EXPECT_EQ(Phase(0), TouchPhase::Began);
        EXPECT_EQ(Phase(1), TouchPhase::Began);
        // The first step does not show yet: the fingers must begin at the known distance and move
        // only in the next frame, or there would be no movement to measure a pinch by.
        EXPECT_FLOAT_EQ(Spread(), WindowEvents::kWheelPinchDistance);
        EXPECT_EQ((At(0) + At(1)) * 0.5f, glm::vec2(99.5f, 400.5f));  // the pixel under the pointer
        Frame();
        EXPECT_EQ(Phase(0), TouchPhase::Moved);
        const float first = Spread();
        // Comparing two truths covers both directions: the distance must grow for positive steps
        // and must not for negative ones.
        EXPECT_EQ(first > WindowEvents::kWheelPinchDistance, steps > 0) << first;
        Frame({Wheel(steps, nowMs)});
        Frame();
        EXPECT_EQ(Spread() > first, steps > 0) << Spread();
        // Resting: the fingers stay down, then lift together.
        nowMs += WindowEvents::kWheelPinchRestMs / 2;
        Frame();
        EXPECT_EQ(Phase(0), TouchPhase::Stationary);
        // Adding the whole rest time passes the limit however much of it had already gone by.
        nowMs += WindowEvents::kWheelPinchRestMs;
        Frame();
        EXPECT_EQ(Phase(0), TouchPhase::Ended);
        EXPECT_EQ(Phase(1), TouchPhase::Ended);
        Frame();
        EXPECT_EQ(Input::TouchCount(), 0);
    }
}

TEST_F(WindowInput, ACtrlDragIsAPinchMirroredThroughTheScreenCentre) {
    // Events are translated in queue order, so Ctrl is already down when the button is pressed.
    Frame({KeyEvent(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), Mouse(SDL_MOUSEBUTTONDOWN, 299, 399)});
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(At(0), glm::vec2(299.5f, 400.5f));
    EXPECT_EQ(At(0) + At(1), glm::vec2(400.f, 800.f));  // mirrored through (200, 400)
    const float start = Spread();
    Frame({Mouse(SDL_MOUSEMOTION, 349, 399)});
    EXPECT_EQ(Phase(0), TouchPhase::Moved);
    EXPECT_EQ(Phase(1), TouchPhase::Moved);
    // Each finger moves 50 pixels outwards. The fingers also differ by 1 pixel in y, so the
    // distance grows from about 199.0025 to 299.0017, just under 100 more, which the tolerance
    // allows.
    EXPECT_NEAR(Spread(), start + 100.f, 1e-3f);
    // Ctrl let go mid-drag: the pinch goes on until the button is released.
    Frame({KeyEvent(SDL_KEYUP, SDLK_LCTRL), Mouse(SDL_MOUSEBUTTONUP, 349, 399)});
    EXPECT_EQ(Phase(0), TouchPhase::Ended);
    EXPECT_EQ(Phase(1), TouchPhase::Ended);
    // Without Ctrl, a drag is one finger again.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 1);
}

TEST_F(WindowInput, KeysAreTheBackKeyBackspaceAndTypedText) {
    Frame({KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
    EXPECT_TRUE(Input::GetKeyDown(kBackKey));
    Frame({KeyEvent(SDL_KEYUP, SDLK_ESCAPE)});
    EXPECT_TRUE(Input::GetKeyUp(kBackKey));

    // Text events of one frame are joined in order, and each backspace adds a \b after them
    // instead of removing a character.
    Frame({Text("Ca"), Text("rr\xC3\xA0"), KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE),
           KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, 1)});
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
    EXPECT_EQ(Input::InputString(), "Carr\xC3\xA0\b\b");  // a held key erases on each repeat
    Frame({KeyEvent(SDL_KEYUP, SDLK_BACKSPACE), KeyEvent(SDL_KEYDOWN, SDLK_RETURN),
           KeyEvent(SDL_KEYDOWN, SDLK_a)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Backspace));
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    EXPECT_EQ(Input::InputString(), "\n");  // letters come as text, not as keys
}

TEST_F(WindowInput, AResizeSetsTheScreenToTheDrawableAndClosingAsksToClose) {
    geometry = {{300, 500}, {600, 1000}};
    // The event itself carries no size here, so the expected one can only come from `geometry`,
    // and from its drawable half.
    Frame({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)});
    EXPECT_EQ(Screen::Size(), glm::vec2(600.f, 1000.f));
    EXPECT_EQ(closes, 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame({WindowEvent(SDL_WINDOWEVENT_CLOSE), quit});
    // The window's close event and SDL_QUIT each count as a request to close.
    EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace engine
