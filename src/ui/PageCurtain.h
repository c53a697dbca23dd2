#pragma once
// The full-screen cover shown around switches between the page interface and the AR view.
// Closing scales the cover in vertically up to 1, opening scales it back to 0, eased on the
// real-time clock; callers wait until IsAnimating() turns false.
//
//   curtain->CloseCurtain();
//   co_await engine::WaitUntil([curtain] { return !curtain->IsAnimating(); });
//   ... switch the views ...
//   curtain->OpenCurtain();     // the canvas is switched off once the cover is gone
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDump.h"
#include "src/animation/Easers.h"

namespace vireo {

class PageCurtain : public engine::Component, public engine::IDumpState {
public:
    engine::Ref<engine::Canvas> curtainCanvas;
    engine::Ref<engine::CanvasGroup> curtainCanvasGroup;
    engine::Ref<engine::RectTransform> curtainTransform;
    float animationTime = 0.2f;
    EaseType animationType = EaseType::Linear;
    FloatEaser animationEaser{EaseType::Linear};

    // True while the cover moves (false again if the curtain's object was deactivated
    // mid-way, which stops its routines).
    bool IsAnimating() const;
    // Covers the screen; the canvas is enabled and the group interactable at once.
    void CloseCurtain();
    // Uncovers the screen.
    void OpenCurtain();

    std::string DumpState() const override;

    static void Describe(engine::TypeBuilder<PageCurtain>& t);

protected:
    void Awake() override;

private:
    engine::Routine Animate(bool closing);
    void Run(bool closing);

    bool isAnimating_ = false;
    engine::RoutineHandle running_;
};

}  // namespace vireo
