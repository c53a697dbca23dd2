#pragma once
// Registers the animation components and the decoders of bundles' "animationClip" and
// "animatorController" assets (AnimationClip.h, AnimatorController.h; a controller's clips
// are the bundle's clips of those names). Calling again does nothing.
//
//   engine::RegisterAnimationComponents();
//
// Type names in files: Animation, Animator.
namespace engine {

void RegisterAnimationComponents();

}  // namespace engine
