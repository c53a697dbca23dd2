// The cost of each easing curve: 10^7 evaluations through the looked-up function, as a ratio
// against the same loop over the Linear curve, measured in the same run (Linear runs first and
// last; the baseline is their mean).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;  // per iteration, in the runs' time unit
};

std::string NameOf(EaseType type) {
    return "curve/" + std::string(EasingFunctions::TypeName(type));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<EaseType> curves;
    for (int n = 0; n < EasingFunctions::kEaseTypeCount; ++n)
        curves.push_back(static_cast<EaseType>(n));
    for (EaseType type : curves) {
        benchmark::RegisterBenchmark(NameOf(type).c_str(), EvaluateCurve, type)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("curve/Linear_again", EvaluateCurve, EaseType::Linear)
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto first = reporter.times.find(NameOf(EaseType::Linear));
    const auto again = reporter.times.find("curve/Linear_again");
    if (first == reporter.times.end() || again == reporter.times.end()) return 0;  // filtered run
    const double baseline = (first->second + again->second) / 2.0;
    std::printf("\n%d samples per curve; Linear: %.2f ms (first %.2f, last %.2f)\n", kSamples,
                baseline, first->second, again->second);
    std::string worstName;
    double worst = 0.0;
    for (EaseType type : curves) {
        const auto it = reporter.times.find(NameOf(type));
        if (it == reporter.times.end()) continue;
        const double ratio = it->second / baseline;
        std::printf("  %-18s %6.2fx Linear\n", std::string(EasingFunctions::TypeName(type)).c_str(),
                    ratio);
        if (ratio > worst) {
            worst = ratio;
            worstName = EasingFunctions::TypeName(type);
        }
    }
    std::printf("worst: %s at %.2fx the Linear loop\n", worstName.c_str(), worst);
    return 0;
}
