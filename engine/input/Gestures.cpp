/*
 * Tracks two-finger pinches as a small state machine and passes each frame's touches to the
 * registered recognisers. The registry holds weak pointers, so registering does not keep a
 * recogniser alive, and expired entries are dropped on dispatch. A recogniser remembers its pair
 * of finger ids and the last distance, from which the next multiplier follows.
 */
#include "engine/input/Gestures.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/input/Input.h"

namespace engine {
namespace {

constexpr float kMinDistance = 1.f;  // pixels: fingers closer count as this far apart

std::vector<std::weak_ptr<ScaleGestureRecognizer>>& Recognizers() {
    static std::vector<std::weak_ptr<ScaleGestureRecognizer>> all;
    return all;
}

bool IsDown(const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}

}  // namespace

void ScaleGestureRecognizer::Update(std::span<const Touch> touches) {
    const Touch* down[2] = {nullptr, nullptr};
    int count = 0;
    for (const Touch& t : touches) {
        if (IsDown(t) && count < 2) down[count++] = &t;
    }
    // True only for a pinch already under way with the same ids in the same order; after Possible
    // or Ended, two fingers start anew.
    const bool same = count == 2 && state_ != GestureState::Possible &&
                      state_ != GestureState::Ended && down[0]->fingerId == fingers_[0] &&
                      down[1]->fingerId == fingers_[1];
    // Reset first, so the updates that begin or end a pinch report no scaling.
    multiplier_ = 1.f;
    if (state_ == GestureState::Began || state_ == GestureState::Executing) {
        if (!same) {  // a finger left, or another pair took over: this pinch is over
            state_ = GestureState::Ended;
            return;
        }
    } else if (count == 2) {
        state_ = GestureState::Began;
        fingers_[0] = down[0]->fingerId;
        fingers_[1] = down[1]->fingerId;
    } else {
        state_ = GestureState::Possible;
        return;
    }
    // The floor keeps the division below away from zero when both fingers share a point.
    const float distance =
        std::max(kMinDistance, glm::distance(down[0]->position, down[1]->position));
    focus_ = (down[0]->position + down[1]->position) * 0.5f;
    if (same) {
        state_ = GestureState::Executing;
        // From 100 to 150 pixels with zoomSpeed 2 gives 1.5 ^ 2 = 2.25.
        multiplier_ = std::pow(distance / distance_, zoomSpeed);
    }
    // Stored on Began too, so the first Executing update has a distance to divide by.
    distance_ = distance;
}

void ScaleGestureRecognizer::Reset() {
    state_ = GestureState::Possible;
    fingers_[0] = fingers_[1] = -1;
    multiplier_ = 1.f;
    distance_ = 0.f;
    focus_ = {0.f, 0.f};
}

void Gestures::Add(const std::shared_ptr<ScaleGestureRecognizer>& recognizer) {
    auto& all = Recognizers();
    for (const auto& r : all) {
        if (r.lock() == recognizer) return;
    }
    all.push_back(recognizer);
}

void Gestures::Remove(const ScaleGestureRecognizer* recognizer) {
    std::erase_if(Recognizers(), [&](const auto& r) {
        const auto live = r.lock();
        // Expired entries go along with the one asked for.
        return !live || live.get() == recognizer;
    });
}

void Gestures::Dispatch(std::span<const Touch> touches) {
    auto& all = Recognizers();
    std::erase_if(all, [](const auto& r) { return r.expired(); });
    // By index: nothing an update does adds or removes recognisers, but a holder may let go.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (const auto r = all[i].lock()) r->Update(touches);
    }
}

void Gestures::Reset() {
    Recognizers().clear();
}

}  // namespace engine
