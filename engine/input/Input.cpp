/*
 * Collects touches, keys and typed text from registered sources into one shared state, once per
 * frame. Each collection first ages the previous frame's state, then lets the sources report into
 * it, then publishes the touch list and hands it to the gesture recognisers. The queries read that
 * state and so stay the same until the next collection. A press and release arriving in one frame
 * are spread over two, so that polling code sees both.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "engine/core/World.h"
#include "engine/input/Gestures.h"

namespace engine {

static_assert(std::is_same_v<World::HookId, std::uint64_t>, "InputCollector::hook_ holds one");

namespace {

struct Finger {
    int id = 0;
    glm::vec2 position{0.f};
    glm::vec2 previous{0.f};
    TouchPhase phase = TouchPhase::Began;
    // Means something only while endPending is set; Began is just a filler.
    TouchPhase pendingEnd = TouchPhase::Began;  // Ended or Canceled: due next frame
    bool endPending = false;
};

constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

struct State : InputFeed {
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    std::array<bool, kKeys> upPending{};
    std::string typed;
    std::vector<InputSource*> sources;
    std::vector<InputSource*> collecting;  // reused: steady frames allocate nothing
    std::int64_t lastFrame = -1;
    WorldHandle lastWorld;

    Finger* Find(int id) {
        for (Finger& f : fingers) {
            if (f.id == id) return &f;
        }
        return nullptr;
    }

    // Serves both new fingers and moves of known ones, told apart by whether the id is already
    // tracked.
    void Press(int fingerId, glm::vec2 position) override {
        Finger* f = Find(fingerId);
        if (!f) {
            fingers.push_back({fingerId, position, position, TouchPhase::Began});
            return;
        }
        if (f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled || f->endPending)
            return;  // the finger is lifting; a new press needs a frame of its own
        f->position = position;
        // A new finger stays Began for its whole first frame even if it moves. Later the phase
        // compares with the frame's starting position, so a finger going from 10 to 14 and back to
        // 10 within a frame is Stationary.
        if (f->phase != TouchPhase::Began)
            f->phase = position != f->previous ? TouchPhase::Moved : TouchPhase::Stationary;
    }

    void End(int fingerId, TouchPhase phase) {
        Finger* f = Find(fingerId);
        if (!f || f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled) return;
        // A tap within one frame is still published as Began; its end waits for the next Begin().
        // For example, it shows Began in frame 1, Ended in frame 2, and is gone in frame 3.
        if (f->phase == TouchPhase::Began) {
            f->endPending = true;
            f->pendingEnd = phase;
        } else {
            f->phase = phase;
        }
    }
    void Release(int fingerId) override { End(fingerId, TouchPhase::Ended); }
    void Cancel(int fingerId) override { End(fingerId, TouchPhase::Canceled); }

    void KeyDown(Key key) override {
        const auto k = static_cast<std::size_t>(key);
        // Ignoring a key already held keeps repeated key-down reports from raising the down flag
        // again. The range check covers negative values too, which become huge as size_t.
        if (k >= kKeys || held[k]) return;
        held[k] = down[k] = true;
    }
    void KeyUp(Key key) override {
        const auto k = static_cast<std::size_t>(key);
        if (k >= kKeys || !held[k]) return;
        // The key stays held for the rest of this frame, and a further KeyDown in it is ignored.
        if (down[k]) {
            upPending[k] = true;  // pressed and released in one frame: up in the next
            return;
        }
        held[k] = false;
        up[k] = true;
    }
    void Type(std::string_view text) override { typed.append(text); }

    // Moves the state on by one frame before any source reports. Fingers that ended were published
    // once and are removed first, which frees their ids for a new press.
    void Begin() {
        std::erase_if(fingers, [](const Finger& f) {
            return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
        });
        for (Finger& f : fingers) {
            // The baseline for this frame's movement; it must be taken before sources report new
            // positions.
            f.previous = f.position;
            if (f.endPending) {
                f.phase = f.pendingEnd;
                f.endPending = false;
            } else {
                // Holds unless a source reports movement, so a finger needs no report each frame
                // to stay down.
                f.phase = TouchPhase::Stationary;
            }
        }
        down.fill(false);
        up.fill(false);
        // Runs after the flags are cleared, or the delayed releases would be wiped at once. Held
        // drops here, so the key can be pressed again in this same frame.
        for (std::size_t k = 0; k < kKeys; ++k) {
            if (upPending[k]) {
                upPending[k] = false;
                held[k] = false;
                up[k] = true;
            }
        }
        typed.clear();
    }

    // Rebuilds the public list from the tracked fingers, which replaces what Touches() and
    // FindTouch() gave out earlier. A finger that went from x 10 to 14 since the last frame gets a
    // delta of 4.
    void Publish() {
        touches.clear();
        for (const Finger& f : fingers) {
            Touch t;
            t.fingerId = f.id;
            t.position = f.position;
            t.deltaPosition =
                f.phase == TouchPhase::Began ? glm::vec2(0.f) : f.position - f.previous;
            t.phase = f.phase;
            touches.push_back(t);
        }
    }
};

State& TheState() {
    static State s;
    return s;
}

bool KeyFlag(const std::array<bool, kKeys>& flags, Key key) {
    const auto k = static_cast<std::size_t>(key);
    // A key outside the table reads as not pressed.
    return k < kKeys && flags[k];
}

}  // namespace

std::span<const Touch> Input::Touches() {
    return TheState().touches;
}

const Touch* Input::FindTouch(int fingerId) {
    for (const Touch& t : TheState().touches) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

bool Input::GetKey(Key key) {
    return KeyFlag(TheState().held, key);
}

bool Input::GetKeyDown(Key key) {
    return KeyFlag(TheState().down, key);
}

bool Input::GetKeyUp(Key key) {
    return KeyFlag(TheState().up, key);
}

const std::string& Input::InputString() {
    return TheState().typed;
}

void Input::AddSource(InputSource* source) {
    auto& sources = TheState().sources;
    // A null or already registered source is ignored, so no source reports twice in a frame.
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void Input::RemoveSource(InputSource* source) {
    std::erase(TheState().sources, source);
}

void Input::CollectFrame() {
    State& s = TheState();
    s.Begin();
    // Over a copy: a source may add or remove sources while reporting; removed ones are
    // not called.
    s.collecting.assign(s.sources.begin(), s.sources.end());
    for (InputSource* source : s.collecting) {
        if (std::find(s.sources.begin(), s.sources.end(), source) != s.sources.end())
            source->Collect(s);
    }
    // Must come before the dispatch, as the recognisers read the published list and not the
    // fingers.
    s.Publish();
    Gestures::Dispatch(s.touches);
}

void Input::Reset() {
    State& s = TheState();
    s.fingers.clear();
    s.touches.clear();
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.upPending.fill(false);
    s.typed.clear();
    s.sources.clear();
    // Forgets the last collection too, so a collector can run again under the same frame number.
    s.lastFrame = -1;
    s.lastWorld = {};
    Gestures::Reset();
}

InputCollector::InputCollector(World& world)
    : world_(world.Handle()), hook_(world.AddFrameHook(FrameStep::CollectInput, [&world] {
          // Two collectors on one world must not collect twice in a frame.
          State& s = TheState();
          const std::int64_t frame = world.GetTime().FrameCount();
          // World and frame number must both match to skip, so a different world with an equal
          // frame count still collects.
          if (s.lastWorld == world.Handle() && s.lastFrame == frame) return;
          s.lastWorld = world.Handle();
          s.lastFrame = frame;
          Input::CollectFrame();
      })) {}

InputCollector::~InputCollector() {
    // The hook belongs to the world (and runs only while it lives); a world already gone took
    // it along.
    if (World* world = World::Resolve(world_)) world->RemoveFrameHook(hook_);
}

void QueuedInput::Type(std::string text) {
    events_.push_back({Op::Type, 0, {0.f, 0.f}, std::move(text)});
}

// Replays the queued events in the order they were added, then empties the queue so that each is
// delivered once. Key events carry their key in the id field.
void QueuedInput::Collect(InputFeed& feed) {
    for (const Event& e : events_) {
        switch (e.op) {
            case Op::Press:
                feed.Press(e.id, e.position);
                break;
            case Op::Release:
                feed.Release(e.id);
                break;
            case Op::Cancel:
                feed.Cancel(e.id);
                break;
            case Op::KeyDown:
                feed.KeyDown(static_cast<Key>(e.id));
                break;
            case Op::KeyUp:
                feed.KeyUp(static_cast<Key>(e.id));
                break;
            case Op::Type:
                feed.Type(e.text);
                break;
        }
    }
    events_.clear();
}

}  // namespace engine
