#pragma once
// The animated drop-down panel that holds the language buttons: opening eases its
// rectangle's height (the vertical size) to targetHeight, closing to 0, over animationTime
// seconds of real time. A request during an animation restarts from the current height.
//
//   auto* panel = languages->AddComponent<vireo::LanguageDropdown>();   // with a RectTransform
//   panel->targetHeight = 320.f;
//   panel->animationTime = 0.25f;
//   panel->Toggle();       // opens; a second Toggle closes from wherever the height is
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "src/animation/Easers.h"

namespace vireo {

class LanguageDropdown : public engine::Component {
public:
    float targetHeight = 0.f;
    float animationTime = 0.3f;
    EaseType animationType = EaseType::Linear;

    void Toggle();
    void Open();
    void Close();
    bool IsOpen() const { return isOpen; }

    static void Describe(engine::TypeBuilder<LanguageDropdown>& t);

protected:
    void Awake() override;

private:
    void Animate(bool open);
    engine::Routine AnimationRoutine(bool open);

    std::unique_ptr<FloatEaser> heightEaser;
    engine::Ref<engine::RectTransform> rectTrans;
    engine::RoutineHandle currentRoutine;
    bool isOpen = false;
};

}  // namespace vireo
