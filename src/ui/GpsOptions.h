#pragma once
// The distance-threshold panel: a slider from minDistance to maxDistance kilometres, its
// value as text ("inf" at the maximum, where the threshold is unlimited), and a confirm
// button that notifies the lists and closes the panel with a fade.
//
//   gpsOptions->onNewDistanceThresholdConfirm.Add(this, &List::GpsDistanceThresholdChanged);
//   gpsOptions->Open();                 // bound to the settings button
//   gpsOptions->OnSliderChanged(0.5f);  // bound to the slider: 50.5 km with the defaults
//   gpsOptions->ConfirmDistance();      // notifies (50.5), then closes
//   float km = gpsOptions->GpsThresholdDistance;
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace vireo {

class GpsOptions : public engine::Component {
public:
    using DistanceDelegate = engine::Event<float>;

    // Alpha units per second of the open and close fades.
    static constexpr float kFadeSpeed = 10.f;

    // Kilometres; the largest float when the slider is at its maximum.
    float GpsThresholdDistance = 0.f;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::TextBase> distanceText;
    float maxDistance = 100.f;
    float minDistance = 1.f;
    DistanceDelegate onNewDistanceThresholdConfirm;

    void Open();
    void Close();
    // `val` in 0..1 along the slider.
    void OnSliderChanged(float val);
    void ConfirmDistance();

    static void Describe(engine::TypeBuilder<GpsOptions>& t);

protected:
    void Awake() override;

private:
    engine::Routine Fade(bool open);

    engine::RoutineHandle fadeRoutine_;
};

}  // namespace vireo
