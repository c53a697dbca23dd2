// Animation clips and animator controllers from arbitrary bytes: the readers must reject or
// build, and what they build must play on an object tree without crashing. The first byte
// chooses: even, a clip played by an Animation; odd, a controller (its clips: one fixed clip)
// run by an Animator whose parameters the next bytes set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Register.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Register.h"

namespace {

constexpr std::string_view kClip = R"({"curves": [
  {"component": "CanvasGroup", "property": "alpha", "keys": [{"time": 0, "value": 0},
                                                            {"time": 1, "value": 1}]},
  {"path": "Child", "component": "GameObject", "property": "active",
   "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]}]})";

class OneClip final : public engine::AssetSource {
public:
    std::shared_ptr<engine::AnimationClip> clip = engine::ParseAnimationClip("Clip", kClip).value();
    std::shared_ptr<engine::Asset> FindAsset(const std::string& name, engine::AssetType) override {
        return name == "Clip" ? clip : nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered =
        (engine::RegisterUiComponents(), engine::RegisterAnimationComponents(), true);
    (void)registered;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    engine::World world;
    engine::GameObject* root = world.CreateObject("Root");
    root->AddComponent<engine::CanvasGroup>();
    world.CreateObject("Child", &root->GetTransform())->AddComponent<engine::Image>();
    if (data[0] % 2 == 0) {
        auto clip = engine::ParseAnimationClip("Fuzz", text);
        if (!clip) return 0;
        auto* animation = root->AddComponent<engine::Animation>();
        animation->clip = *clip;
        animation->loop = data[0] & 2;
        world.RunFrames(8, 1 / 7.0);
        return 0;
    }
    OneClip clips;
    auto controller = engine::ParseAnimatorController("Fuzz", text, clips);
    if (!controller) return 0;
    auto* animator = root->AddComponent<engine::Animator>();
    animator->controller = *controller;
    for (int frame = 0; frame < 8; ++frame) {
        for (const auto& p : (*controller)->parameters) {
            const int bit = (data[0] >> (frame % 7)) & 1;
            animator->SetBool(p.name, bit);  // warns for other types, as it must
            animator->SetTrigger(p.name);
            animator->SetInteger(p.name, frame);
            animator->SetFloat(p.name, static_cast<float>(frame) / 4);
        }
        world.RunFrame(1 / 7.0);
        (void)animator->GetCurrentStateInfo(0);
    }
    return 0;
}
