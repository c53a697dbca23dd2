// The cost of each easing curve: 10^7 evaluations through the looked-up function, as a ratio
// against the same loop over the Linear curve, measured in the same run (Linear runs first and
// last; the baseline is their mean). Goal: every curve at most 4x the Linear loop.
#include <benchmark/benchmark.h>

#include "bench/support/Goals.h"

#include <cstdio>
#include <string>

#include "src/animation/EasingFunctions.h"

namespace {

using vireo::EaseType;
using vireo::EasingFunctions;

constexpr int kSamples = 10'000'000;

// Evaluates the curve over [0, 1) as an easer would: through the function pointer.
void EvaluateCurve(benchmark::State& state, EaseType type) {
    EasingFunctions::Ease ease = EasingFunctions::EaseFunction[type];
    benchmark::DoNotOptimize(ease);  // no inlining of a known curve
    const float step = 1.f / static_cast<float>(kSamples);
    for (auto _ : state) {
        float sum = 0.f;
        for (int i = 0; i < kSamples; ++i) sum += ease(static_cast<float>(i) * step, 0.f, 1.f, 1.f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

std::string NameOf(EaseType type) {
    return "curve/" + std::string(EasingFunctions::TypeName(type));
}

}  // namespace

int main(int argc, char** argv) {
    for (int n = 0; n < EasingFunctions::kEaseTypeCount; ++n) {
        const auto type = static_cast<EaseType>(n);
        benchmark::RegisterBenchmark(NameOf(type).c_str(), EvaluateCurve, type)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("curve/Linear_again", EvaluateCurve, EaseType::Linear)
        ->Unit(benchmark::kMillisecond);
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    const std::string first = NameOf(EaseType::Linear), again = "curve/Linear_again";
    if (!r.seconds.count(first) || !r.seconds.count(again)) {
        if (!r.filtered) goals.Fail("the Linear baseline", "not measured");
        return goals.Finish();
    }
    const double baseline = (r.seconds[first] + r.seconds[again]) / 2.0 * 1e3;
    std::printf("\n%d samples per curve; Linear: %.2f ms (first %.2f, last %.2f)\n", kSamples,
                baseline, r.seconds[first] * 1e3, r.seconds[again] * 1e3);
    for (int n = 0; n < EasingFunctions::kEaseTypeCount; ++n) {
        const auto type = static_cast<EaseType>(n);
        const auto it = r.seconds.find(NameOf(type));
        if (it == r.seconds.end()) {
            if (!r.filtered) goals.Fail(NameOf(type), "not measured");
            continue;
        }
        goals.RatioAtMost(NameOf(type) + " / Linear", it->second * 1e3, baseline, 4.0, "ms");
    }
    return goals.Finish();
}
