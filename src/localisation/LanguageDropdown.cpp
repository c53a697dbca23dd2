/*
 * Animates the panel's height with one routine at a time. Toggle, Open and Close all lead to
 * Animate, which stops a running routine and starts a new one that moves the height a step per
 * frame. Awake must have found the rectangle and built the easer first, or Animate only logs a
 * warning.
 */
#include "src/localisation/LanguageDropdown.h"

#include <stdexcept>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace vireo {

void LanguageDropdown::Awake() {
    try {
        heightEaser = std::make_unique<FloatEaser>(animationType, GetTime());
    } catch (const std::out_of_range&) {
        engine::Log::Error(this, "easing type {0} is no curve; the drop-down eases linearly",
                           static_cast<int>(animationType));
        heightEaser = std::make_unique<FloatEaser>(EaseType::Linear, GetTime());
    }
    rectTrans = GetGameObject().GetComponent<engine::RectTransform>();
}

void LanguageDropdown::Toggle() {
    if (isOpen) {
        Close();
    } else {
        Open();
    }
}

void LanguageDropdown::Open() {
    Animate(true);
}

void LanguageDropdown::Close() {
    Animate(false);
}

void LanguageDropdown::Animate(bool open) {
    if (!heightEaser || !rectTrans) {
        engine::Log::Warning(this, "the drop-down has no rectangle to animate");
        return;
    }
    if (IsRoutineRunning(currentRoutine)) StopRoutine(currentRoutine);
    currentRoutine = StartRoutine(AnimationRoutine(open));
}

engine::Routine LanguageDropdown::AnimationRoutine(bool open) {
    // Changes as the animation begins, not when it ends, so a Toggle halfway through opening
    // closes the panel.
    isOpen = open;
    // Starts from the present height: closing at 120 of 320 eases from 120 to 0, without a jump.
    heightEaser->Start(rectTrans->sizeDelta.y, open ? targetHeight : 0.f, animationTime, 0.f);
    do {
        // Fetched anew on each pass, since the rectangle can be destroyed while the routine waits
        // for the next frame.
        engine::RectTransform* rect = rectTrans.Get();
        if (!rect) co_return;
        rect->sizeDelta.y = heightEaser->GetUnscaledTimeValue();
        co_await engine::WaitEndOfFrame();
    } while (!heightEaser->Finished());
}

void LanguageDropdown::Describe(engine::TypeBuilder<LanguageDropdown>& t) {
    t.Field("targetHeight", &LanguageDropdown::targetHeight)
        .Field("animationTime", &LanguageDropdown::animationTime)
        .Field("animationType", &LanguageDropdown::animationType)
        .Method("Toggle", &LanguageDropdown::Toggle)
        .Method("Open", &LanguageDropdown::Open)
        .Method("Close", &LanguageDropdown::Close);
}

}  // namespace vireo
