/*
 * Runs the cover's transitions as one routine at a time. CloseCurtain and OpenCurtain both go
 * through Run, which replaces the current routine with a new Animate; the flag isAnimating_ and
 * the handle running_ together answer IsAnimating for waiting callers.
 */
#include "src/ui/PageCurtain.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace vireo {

void PageCurtain::Awake() {
    animationEaser.SetTime(GetTime());
}

bool PageCurtain::IsAnimating() const {
    // With no handle held the flag alone decides; with one, the routine must also still run, so a
    // routine stopped from outside cannot leave callers waiting.
    return isAnimating_ && (!running_ || IsRoutineRunning(running_));
}

void PageCurtain::CloseCurtain() {
    if (auto* canvas = curtainCanvas.Get()) canvas->SetEnabled(true);
    if (auto* group = curtainCanvasGroup.Get()) group->interactable = true;
    Run(true);
}

void PageCurtain::OpenCurtain() {
    Run(false);
}

void PageCurtain::Run(bool closing) {
    // One transition at a time: a new one takes over from the scale reached.
    if (running_) StopRoutine(running_);
    // Emptied before the start so that IsAnimating does not consult the stopped routine's handle
    // meanwhile.
    running_ = {};
    running_ = StartRoutine(Animate(closing));
    // An empty handle means no routine is left to clear the flag.
    if (!running_) isAnimating_ = false;
}

engine::Routine PageCurtain::Animate(bool closing) {
    isAnimating_ = true;
    engine::RectTransform* cover = curtainTransform.Get();
    // Closing from a half-open scale of 0.4 eases 0.4 to 1, still over the full animationTime, so
    // an interrupted move does not jump.
    const float from = cover ? cover->GetTransform().LocalScale().y : (closing ? 0.f : 1.f);
    EaseType type = animationType;
    if (EasingFunctions::TypeName(type).empty()) {
        engine::Log::Warning(this, "Unknown ease type {0}, moving the curtain linearly",
                             static_cast<int>(type));
        type = EaseType::Linear;
    }
    animationEaser.Start(from, closing ? 1.f : 0.f, animationTime, 0.f, type);
    do {
        const float value = animationEaser.GetUnscaledTimeValue();
        if (auto* rect = curtainTransform.Get())
            rect->GetTransform().SetLocalScale({1.f, value, 1.f});
        co_await engine::NextFrame();
    } while (!animationEaser.Finished());
    isAnimating_ = false;
    // Only opening switches the canvas off; after closing it must stay enabled to keep covering
    // the screen.
    if (!closing) {
        if (auto* canvas = curtainCanvas.Get()) canvas->SetEnabled(false);
        if (auto* group = curtainCanvasGroup.Get()) group->interactable = false;
    }
    running_ = {};
}

std::string PageCurtain::DumpState() const {
    const engine::RectTransform* cover = curtainTransform.Get();
    const float scale = cover ? cover->GetTransform().LocalScale().y : 0.f;
    return fmt::format("curtain {}, scale {:.2f}", IsAnimating() ? "moving" : "still", scale);
}

void PageCurtain::Describe(engine::TypeBuilder<PageCurtain>& t) {
    t.Field("curtainCanvas", &PageCurtain::curtainCanvas)
        .Field("curtainCanvasGroup", &PageCurtain::curtainCanvasGroup)
        .Field("curtainTransform", &PageCurtain::curtainTransform)
        .Field("animationTime", &PageCurtain::animationTime)
        .Field("animationType", &PageCurtain::animationType)
        .Method("CloseCurtain", &PageCurtain::CloseCurtain)
        .Method("OpenCurtain", &PageCurtain::OpenCurtain);
}

}  // namespace vireo
