#pragma once
// The modal panel behind every notice, prompt and progress box: a canvas of its own, a fade
// group and a message text. Opening fades it in, closing fades it out, 10 alpha units per
// second of scaled game time (0.1 s for a full fade); a panel never closes itself.
//
//   panel->Open(vireo::LanguageManager::GetText("message_private_category"));
//   panel->confirmButtonClicked = [this] { CheckPassword(); };   // its owner clears it
//   panel->Close();              // IsOpen() is false at once; the fade runs on
//
// Open during a close fade reverses it from the alpha reached, and the other way round.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"

namespace vireo {

class MessagePanel : public engine::Component, public engine::IDumpState {
public:
    using BasicDelegate = std::function<void()>;

    // Alpha units per second of scaled time.
    static constexpr float kFadeSpeed = 10.f;

    engine::Ref<engine::TextBase> message;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Canvas> canvas;
    BasicDelegate confirmButtonClicked;

    // True from Open until Close, whatever the fade's progress.
    bool IsOpen() const { return isOpen_; }
    // Shows `text` as the message, then opens.
    void Open(const std::string& text);
    // Opens with the text the panel already shows.
    void Open();
    void Close();
    // The confirm button: calls confirmButtonClicked when set; never closes the panel.
    void ConfirmClicked();

    std::string DumpState() const override;

    static void Describe(engine::TypeBuilder<MessagePanel>& t);

private:
    engine::Routine OpenFade();
    engine::Routine CloseFade();
    // Moves the alpha one frame's step towards `target`.
    void Step(float target);
    // The fade group's alpha (`withoutGroup` when the panel has none).
    float Alpha(float withoutGroup) const;

    bool isOpen_ = false;
    engine::RoutineHandle currentCloseRoutine;
    engine::RoutineHandle currentOpenRoutine;
};

}  // namespace vireo
