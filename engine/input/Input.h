#pragma once
// The frame's input: touches (finger id, position in screen pixels from the bottom-left
// corner, phase) and keys, collected once per frame at FrameStep::CollectInput from the
// registered sources (a script now, a window later). Everything reads it during the frame.
//
//   engine::InputCollector collector(world);     // collects at every frame's CollectInput
//   engine::QueuedInput queued;                  // a source: events for the next frame
//   engine::Input::AddSource(&queued);
//   queued.Press(0, {540, 960});  world.RunFrame(1 / 60.0);   // finger 0 began
//   queued.Release(0);            world.RunFrame(1 / 60.0);   // finger 0 ended
//   for (const engine::Touch& t : engine::Input::Touches()) { ... }
//   if (engine::Input::GetKeyDown(engine::Key::Escape)) { ... }   // the back key
//   engine::Input::RemoveSource(&queued);
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class World;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};       // screen pixels, origin at the bottom-left corner
    glm::vec2 deltaPosition{0.f};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// Escape is the device's back key.
enum class Key {
    Escape = 0,
    Return = 1,
    Backspace = 2,
    Tab = 3,
    Space = 4,
    Delete = 5,
    LeftArrow = 6,
    RightArrow = 7,
    UpArrow = 8,
    DownArrow = 9,
    Count
};
inline constexpr Key kBackKey = Key::Escape;

// What a source reports for the frame being collected. A finger pressed and released in the
// same frame is reported as began in this frame and ended in the next.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    // The finger is down at `position` (began, moved or stationary).
    virtual void Press(int fingerId, glm::vec2 position) = 0;
    virtual void Release(int fingerId) = 0;
    virtual void Cancel(int fingerId) = 0;
    virtual void KeyDown(Key key) = 0;
    virtual void KeyUp(Key key) = 0;
    // Typed characters (UTF-8); "\b" erases one, "\n" submits.
    virtual void Type(std::string_view text) = 0;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Called once per frame, in registration order.
    virtual void Collect(InputFeed& feed) = 0;
};

class Input {
public:
    // This frame's touches, in the order their fingers went down.
    static std::span<const Touch> Touches();
    static int TouchCount() { return static_cast<int>(Touches().size()); }
    static const Touch& GetTouch(int index) { return Touches()[static_cast<std::size_t>(index)]; }
    // The touch of a finger in this frame, or null.
    static const Touch* FindTouch(int fingerId);

    static bool GetKey(Key key);      // held
    static bool GetKeyDown(Key key);  // went down this frame
    static bool GetKeyUp(Key key);    // went up this frame
    // Characters typed this frame (UTF-8, with "\b" and "\n" as in InputFeed::Type).
    static const std::string& InputString();

    static void AddSource(InputSource* source);
    static void RemoveSource(InputSource* source);

    // Starts a new input frame: ended touches leave, the rest become stationary, then every
    // source reports. Run by InputCollector; at most once per world frame.
    static void CollectFrame();
    // Forgets every touch, key and source (tests).
    static void Reset();
};

// Collects input at the CollectInput step of every frame of a world while both live (it may
// outlive the world).
class InputCollector {
public:
    explicit InputCollector(World& world);
    ~InputCollector();
    InputCollector(const InputCollector&) = delete;
    InputCollector& operator=(const InputCollector&) = delete;

private:
    WorldHandle world_;
    std::uint64_t hook_;  // a World::HookId
};

// A source that replays, at the next collection, the events queued since the last one.
class QueuedInput final : public InputSource {
public:
    void Press(int fingerId, glm::vec2 position) { Queue(Op::Press, fingerId, position); }
    void Release(int fingerId) { Queue(Op::Release, fingerId); }
    void Cancel(int fingerId) { Queue(Op::Cancel, fingerId); }
    void KeyDown(Key key) { Queue(Op::KeyDown, static_cast<int>(key)); }
    void KeyUp(Key key) { Queue(Op::KeyUp, static_cast<int>(key)); }
    void Type(std::string text);
    void Collect(InputFeed& feed) override;

private:
    enum class Op { Press, Release, Cancel, KeyDown, KeyUp, Type };
    struct Event {
        Op op;
        int id = 0;
        glm::vec2 position{0.f};
        std::string text;
    };
    void Queue(Op op, int id, glm::vec2 position = {0.f, 0.f}) {
        events_.push_back({op, id, position, {}});
    }
    std::vector<Event> events_;
};

}  // namespace engine
