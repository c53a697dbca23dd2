#pragma once
// Runs the registered benchmarks and hands back each one's time per iteration (and its
// counters) by name, so a benchmark's main can print ratios against its baseline.
//
//   int main(int argc, char** argv) {
//       auto r = vireo::bench::RunAll(argc, argv);
//       if (!r.Has({"BM_Plain", "BM_Ours"})) return 0;  // a filtered run
//       std::printf("%.2fx\n", r.times["BM_Ours"] / r.times["BM_Plain"]);
//   }
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vireo::bench {

struct Results {
    std::map<std::string, double> times;                            // adjusted real time
    std::map<std::string, std::map<std::string, double>> counters;  // by benchmark, then name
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
            results.times[r.benchmark_name()] = r.GetAdjustedRealTime();
            for (const auto& [name, counter] : r.counters)
                results.counters[r.benchmark_name()][name] = counter;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Results results;
};

inline Results RunAll(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.results;
}

}  // namespace vireo::bench
