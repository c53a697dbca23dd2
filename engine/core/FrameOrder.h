#pragma once
// The order of one frame, written down once. World::RunFrame runs exactly these steps, in
// this order; nothing may depend on anything finer.
//
//  1. AdvanceClocks, CollectInput     clocks advance; input (touches, keys) is collected
//  2. DeliverCompletions              finished web requests and asynchronous loads call back
//     FixedStep                       the physics steps the scaled clock owes (50 Hz), each
//                                     followed by its collision and trigger callbacks
//  3. StartAndUpdate                  Start of newly enabled components, then Update of every
//                                     runnable component, in creation order
//  4. ResumeRoutines                  routines whose wait is over resume
//     Animate                         animators and animations advance and write their poses
//  5. LateUpdate, Render              late update, then the renderer, if one is attached
//  6. EndOfFrame, DeferredDestroy     end-of-frame waits resume; deferred destroys run
//
// Subsystems attach their work to a step with World::AddFrameHook (CollectInput,
// DeliverCompletions, FixedStep, Animate and Render are hook-only steps).

namespace engine {

enum class FrameStep {
    AdvanceClocks,
    CollectInput,
    DeliverCompletions,
    FixedStep,
    StartAndUpdate,
    ResumeRoutines,
    Animate,
    LateUpdate,
    Render,
    EndOfFrame,
    DeferredDestroy,
};

}  // namespace engine
