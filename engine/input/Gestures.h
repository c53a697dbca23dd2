#pragma once
// Gesture recognisers and the one dispatcher that updates them from every frame's touches,
// right after input is collected (so a script's fingers, a touch screen's and the window's
// wheel and Ctrl pinches all reach them alike).
//
// The scale (pinch) recogniser follows the first two fingers down: the update they are both
// down first is Began, every later update while both stay is Executing, the update either
// leaves is Ended, then Possible again. While executing, each update's scale multiplier is
// (distance / previous distance) ^ zoomSpeed, so the product of a pinch's multipliers is
// (last distance / first distance) ^ zoomSpeed however the frames split it.
//
//   auto pinch = std::make_shared<engine::ScaleGestureRecognizer>();
//   pinch->zoomSpeed = 2.f;
//   engine::Gestures::Add(pinch);        // kept while the caller holds it
//   ...each frame...
//   if (pinch->State() == engine::GestureState::Executing) scale *= pinch->ScaleMultiplier();
#include <glm/vec2.hpp>
#include <memory>
#include <span>

namespace engine {

struct Touch;

enum class GestureState { Possible = 0, Began = 1, Executing = 2, Ended = 3 };

class ScaleGestureRecognizer {
public:
    // The multiplier's exponent: 1 scales as the fingers' distance does, 2 twice as fast.
    float zoomSpeed = 1.f;

    GestureState State() const { return state_; }
    // This update's scale factor; 1 unless executing.
    float ScaleMultiplier() const { return multiplier_; }
    // The fingers' midpoint and distance (screen pixels) at this update.
    glm::vec2 Focus() const { return focus_; }
    float Distance() const { return distance_; }

    // One update from a frame's touches (the dispatcher calls it).
    void Update(std::span<const Touch> touches);
    // Back to Possible, forgetting the fingers.
    void Reset();

private:
    GestureState state_ = GestureState::Possible;
    int fingers_[2] = {-1, -1};
    float multiplier_ = 1.f;
    float distance_ = 0.f;
    glm::vec2 focus_{0.f};
};

class Gestures {
public:
    // Updated after every input collection while the caller keeps it; a recogniser added
    // twice is updated once.
    static void Add(const std::shared_ptr<ScaleGestureRecognizer>& recognizer);
    static void Remove(const ScaleGestureRecognizer* recognizer);
    // Updates every live recogniser from these touches (Input::CollectFrame calls it).
    static void Dispatch(std::span<const Touch> touches);
    // Forgets every recogniser (tests).
    static void Reset();
};

}  // namespace engine
