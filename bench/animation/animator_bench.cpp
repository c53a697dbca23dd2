// 1,000 animators evaluated per frame (each cross-fading between two states that animate a
// position and a canvas group's alpha), against the baseline of the same curves sampled and
// written by a plain loop over the same objects, in the same run. Goals: at most 4x the
// plain loop, and no allocation in a steady frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/CountAllocations.h"
#include "bench/support/Goals.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Register.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Register.h"

namespace {

using namespace engine;

constexpr int kAnimators = 1000;
constexpr float kFrame = 1 / 60.f;

constexpr std::string_view kMove = R"({"wrap": "loop", "curves": [
  {"component": "Transform", "property": "localPosition",
   "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 2, 0]},
            {"time": 1, "value": [0, 0, 0]}]},
  {"component": "CanvasGroup", "property": "alpha",
   "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})";
constexpr std::string_view kController = R"({
  "parameters": [{"name": "go", "type": "bool"}],
  "layers": [{"states": [
    {"name": "A", "clip": "Move", "transitions": [{"to": "B", "duration": 0.5,
      "hasExitTime": true, "exitTime": 0.5, "conditions": [{"parameter": "go", "mode": "if"}]}]},
    {"name": "B", "clip": "Move", "speed": 1.5, "transitions": [{"to": "A", "duration": 0.5,
      "hasExitTime": true, "exitTime": 0.5, "conditions": [{"parameter": "go", "mode": "if"}]}]}]}]})";

class OneClip final : public AssetSource {
public:
    std::shared_ptr<AnimationClip> clip = ParseAnimationClip("Move", kMove).value();
    std::shared_ptr<Asset> FindAsset(const std::string&, AssetType) override { return clip; }
};

struct Scene {
    Scene() {
        RegisterUiComponents();
        RegisterAnimationComponents();
        auto controller = ParseAnimatorController("Bench", kController, clips).value();
        for (int i = 0; i < kAnimators; ++i) {
            GameObject* o = world.CreateObject("Animated");
            groups.push_back(o->AddComponent<CanvasGroup>());
            auto* a = o->AddComponent<Animator>();
            a->controller = controller;
            a->SetBool("go", true);
            a->speed = 1.f + static_cast<float>(i % 7) * 0.1f;
        }
    }
    OneClip clips;
    World world;
    std::vector<CanvasGroup*> groups;
};

void BM_Animators(benchmark::State& state) {
    Scene scene;
    scene.world.RunFrames(120, kFrame);  // every animator bound, fading back and forth
    long frames = 0;
    const long before = vireo::bench::Allocations();
    for (auto _ : state) {
        scene.world.RunFrame(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(vireo::bench::Allocations() - before) / static_cast<double>(frames);
}

// The same work without the animator: two weighted samples of each curve per object,
// blended and written straight to the transform and the canvas group.
void BM_PlainLoop(benchmark::State& state) {
    Scene scene;
    for (auto& o : scene.world.RootObjects()) o->GetComponent<Animator>()->SetEnabled(false);
    const AnimationClip& clip = *scene.clips.clip;
    float t = 0.f;
    for (auto _ : state) {
        scene.world.RunFrame(kFrame);
        t += kFrame;
        for (int i = 0; i < kAnimators; ++i) {
            GameObject& o = *scene.world.RootObjects()[static_cast<std::size_t>(i)];
            const float a = clip.LocalTime(t, WrapMode::Loop),
                        b = clip.LocalTime(t * 1.5f, WrapMode::Loop);
            const glm::vec4 p = clip.curves[0].Sample(a) * 0.5f + clip.curves[0].Sample(b) * 0.5f;
            const glm::vec4 alpha =
                clip.curves[1].Sample(a) * 0.5f + clip.curves[1].Sample(b) * 0.5f;
            o.GetTransform().SetLocalPosition(glm::vec3(p));
            scene.groups[static_cast<std::size_t>(i)]->alpha = alpha.x;
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("1,000 animators / plain loop", "BM_Animators", "BM_PlainLoop", 4.0);
    goals.CounterAtMost("allocations per steady frame", "BM_Animators", "allocs_per_frame", 0);
    return goals.Finish();
}
