#pragma once
// Scales its object with a two-finger pinch (anywhere on the screen): each update while the
// pinch executes multiplies the local scale by the recogniser's multiplier, keeping the
// x scale within [minScale, maxScale] (the other axes keep their ratio to it).
//
//   auto* s = model->AddComponent<engine::PinchToScale>();
//   s->zoomSpeed = 1.f;  s->minScale = 0.2f;  s->maxScale = 5.f;
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/input/Gestures.h"

namespace engine {

class PinchToScale final : public Component {
public:
    float zoomSpeed = 1.f;
    float minScale = 0.1f;
    float maxScale = 10.f;

    GestureState State() const { return pinch_->State(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<PinchToScale>& t);

private:
    std::shared_ptr<ScaleGestureRecognizer> pinch_ = std::make_shared<ScaleGestureRecognizer>();
};

}  // namespace engine
