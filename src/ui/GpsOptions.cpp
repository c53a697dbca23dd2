/*
 * Turns a slider position into a distance threshold and fades the panel in and out.
 * OnSliderChanged updates the threshold and its text, but listeners hear of it only through
 * ConfirmDistance. Open and Close share one fade routine, and each stops the running fade before
 * starting its own.
 */
#include "src/ui/GpsOptions.h"

#include <algorithm>
#include <cfloat>

#include "engine/core/Describe.h"
#include "engine/core/Time.h"
#include "engine/text/NumberFormat.h"
#include "src/ui/CustomToggle.h"

namespace vireo {

void GpsOptions::Awake() {
    // Starts at the maximum, so confirming without touching the slider sends the unlimited
    // threshold.
    OnSliderChanged(1.f);
}

void GpsOptions::OnSliderChanged(float val) {
    GpsThresholdDistance = minDistance + (maxDistance - minDistance) * val;
    std::string shown;
    // Compared with a tolerance because the interpolation can miss maxDistance by a rounding
    // error. With the defaults, 0.25 gives 25.75 km and 1 gives 100, which becomes unlimited.
    if (Approximately(GpsThresholdDistance, maxDistance)) {
        GpsThresholdDistance = FLT_MAX;
        shown = "inf";
    } else {
        shown = engine::FormatNumber(GpsThresholdDistance, "0");
    }
    if (distanceText) distanceText->text = shown;
}

void GpsOptions::ConfirmDistance() {
    onNewDistanceThresholdConfirm.Raise(GpsThresholdDistance);
    Close();
}

void GpsOptions::Open() {
    if (fadeRoutine_) StopRoutine(fadeRoutine_);
    if (canvasGroup) canvasGroup->interactable = true;
    // The canvas is enabled before the fade, which would otherwise run unseen.
    if (canvas) canvas->SetEnabled(true);
    fadeRoutine_ = StartRoutine(Fade(true));
}

void GpsOptions::Close() {
    if (fadeRoutine_) StopRoutine(fadeRoutine_);
    fadeRoutine_ = StartRoutine(Fade(false));
}

engine::Routine GpsOptions::Fade(bool open) {
    const float target = open ? 1.f : 0.f;
    for (;;) {
        // Fetched again each frame, since the group may disappear while the routine waits.
        engine::CanvasGroup* group = canvasGroup.Get();
        // Exact equality is enough here because min and max below land on the target itself. A
        // full fade takes about 0.1 s.
        if (!group || group->alpha == target) break;
        const float step = kFadeSpeed * GetTime().DeltaTime();
        group->alpha = group->alpha < target ? std::min(target, group->alpha + step)
                                             : std::max(target, group->alpha - step);
        co_await engine::NextFrame();
    }
    // Disabled only after the fade-out, so that it can be seen; without a group this happens at
    // once.
    if (!open && canvas) canvas->SetEnabled(false);
}

void GpsOptions::Describe(engine::TypeBuilder<GpsOptions>& t) {
    t.Field("canvasGroup", &GpsOptions::canvasGroup)
        .Field("canvas", &GpsOptions::canvas)
        .Field("distanceText", &GpsOptions::distanceText)
        .Field("maxDistance", &GpsOptions::maxDistance)
        .Field("minDistance", &GpsOptions::minDistance)
        .Method("Open", &GpsOptions::Open)
        .Method("Close", &GpsOptions::Close)
        .Method("OnSliderChanged", &GpsOptions::OnSliderChanged)
        .Method("ConfirmDistance", &GpsOptions::ConfirmDistance);
}

}  // namespace vireo
