#pragma once
// Runs the registered benchmarks and hands back each one's time per iteration (and its
// counters, and the error of a run that failed) by name, so a benchmark's main can check
// ratios against its baseline (see Goals.h).
//
//   int main(int argc, char** argv) {
//       auto r = vireo::bench::RunAll(argc, argv);
//       vireo::bench::Goals goals(&r);
//       goals.RatioAtMost("ours / plain", "BM_Ours", "BM_Plain", 2.0);
//       return goals.Finish();
//   }
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vireo::bench {

struct Results {
    std::map<std::string, double> times;    // adjusted real time, in the run's own unit
    std::map<std::string, double> seconds;  // the same in seconds
    std::map<std::string, std::map<std::string, double>> counters;  // by benchmark, then name
    std::map<std::string, std::string> errors;  // runs that failed (SkipWithError), and why
    bool filtered = false;  // --benchmark_filter was given: some runs may be left out
    bool Has(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            auto it = times.find(n);
            if (it == times.end() || it->second <= 0) return false;
        }
        return true;
    }
};

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            if (r.error_occurred) {
                results.errors[name] = r.error_message;
                continue;
            }
            results.times[name] = r.GetAdjustedRealTime();
            results.seconds[name] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [counter, value] : r.counters) results.counters[name][counter] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Results results;
};

inline Results RunAll(int& argc, char** argv) {
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered |= std::string_view(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.results.filtered = filtered;
    return reporter.results;
}

}  // namespace vireo::bench
