#pragma once
// Fade groups: the alpha of everything under an object, whether its controls take touches
// (interactable) and whether its graphics catch touches at all (blocksRaycasts). Nested
// groups multiply their alphas and combine their flags, up to a group that ignores its
// parents.
//
//   auto* group = panel->AddComponent<engine::CanvasGroup>();
//   group->alpha = 0.5f;
//   group->interactable = false;                  // buttons under it ignore taps
//   float a = engine::CanvasGroup::EffectiveAlpha(*button);   // 0.5
//   bool ok = engine::CanvasGroup::AllowsInteraction(*button); // false
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the enabled groups' alphas from the object up (clamped to 0..1 each).
    static float EffectiveAlpha(const GameObject& object);
    // No enabled group from the object up forbids interaction / raycasts.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);

    static void Describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
