/*
 * Runs a panel's fades as routines, one frame's alpha step at a time. Open and Close set the flag
 * at once, stop whichever fade is running and start their own, so at most one routine moves the
 * alpha. Each routine works from the group's present alpha and clears its own handle when it
 * finishes.
 */
#include "src/ui/MessagePanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace vireo {

namespace {

// Equal within a few units of the last place.
bool Approximately(float a, float b) {
    // The tiny floor matters at zero: comparing 0 with 0 gives a relative tolerance of 0, and the
    // strict test below would then fail, leaving CloseFade looping forever.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.f);
    return std::fabs(b - a) < tolerance;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returns the target itself on the last step, so the alpha neither overshoots nor oscillates.
    // At 0.016 s a frame the step is 0.16: six steps reach about 0.96 and the seventh lands on 1.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void MessagePanel::Open(const std::string& text) {
    if (auto* label = message.Get()) label->text = text;
    Open();
}

void MessagePanel::Open() {
    isOpen_ = true;
    // The opposite fade has to stop first, or the two would pull the alpha in both directions.
    if (currentCloseRoutine) {
        StopRoutine(currentCloseRoutine);
        currentCloseRoutine = {};
    }
    if (currentOpenRoutine) StopRoutine(currentOpenRoutine);
    currentOpenRoutine = {};
    currentOpenRoutine = StartRoutine(OpenFade());
}

void MessagePanel::Close() {
    isOpen_ = false;
    if (currentOpenRoutine) {
        StopRoutine(currentOpenRoutine);
        currentOpenRoutine = {};
    }
    if (currentCloseRoutine) StopRoutine(currentCloseRoutine);
    currentCloseRoutine = {};
    currentCloseRoutine = StartRoutine(CloseFade());
}

void MessagePanel::ConfirmClicked() {
    if (confirmButtonClicked) {
        // A copy: the callback may clear or replace itself.
        BasicDelegate callback = confirmButtonClicked;
        callback();
    }
}

void MessagePanel::Step(float target) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        // A delta time of 0, as in a paused game, leaves the alpha where it is, and the fade
        // waits.
        group->alpha = MoveTowards(group->alpha, target, kFadeSpeed * GetTime().DeltaTime());
    }
}

float MessagePanel::Alpha(float withoutGroup) const {
    const engine::CanvasGroup* group = canvasGroup.Get();
    return group ? group->alpha : withoutGroup;
}

engine::Routine MessagePanel::OpenFade() {
    if (auto* group = canvasGroup.Get()) group->interactable = true;
    // The canvas goes on before the first step so that the whole fade is visible; CloseFade turns
    // it off only after the last one.
    if (auto* c = canvas.Get()) c->SetEnabled(true);
    do {
        Step(1.f);
        co_await engine::NextFrame();
    } while (!Approximately(Alpha(1.f), 1.f));
    currentOpenRoutine = {};
}

engine::Routine MessagePanel::CloseFade() {
    do {
        Step(0.f);
        co_await engine::NextFrame();
    } while (!Approximately(Alpha(0.f), 0.f));
    if (auto* c = canvas.Get()) c->SetEnabled(false);
    currentCloseRoutine = {};
}

std::string MessagePanel::DumpState() const {
    const engine::CanvasGroup* group = canvasGroup.Get();
    // The word follows the flag, not the fade, so a closing panel can read "closed" with alpha
    // 0.60.
    return fmt::format("message panel {}, alpha {:.2f}", isOpen_ ? "open" : "closed",
                       group ? group->alpha : 0.f);
}

void MessagePanel::Describe(engine::TypeBuilder<MessagePanel>& t) {
    // Open is overloaded; the cast selects the version without text for scene bindings.
    t.Field("message", &MessagePanel::message)
        .Field("canvasGroup", &MessagePanel::canvasGroup)
        .Field("canvas", &MessagePanel::canvas)
        .Method("Open", static_cast<void (MessagePanel::*)()>(&MessagePanel::Open))
        .Method("Close", &MessagePanel::Close)
        .Method("ConfirmClicked", &MessagePanel::ConfirmClicked);
}

}  // namespace vireo
