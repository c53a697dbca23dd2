#pragma once
// A benchmark's goals and its exit status: each figure is printed with its baseline, its
// ratio and its goal, as met ("ok") or missed ("FAILED"); a failed measurement (a benchmark
// run that reported an error, a child process that failed, a missing figure) is a failure
// too. Finish() prints the summary and returns the program's exit status.
//
//   vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
//   vireo::bench::Goals goals(&r);
//   goals.RatioAtMost("frame / plain loop", "BM_WorldFrame", "BM_PlainVirtualLoop", 2.0);
//   goals.CounterAtMost("allocations per frame", "BM_WorldFrame", "allocs_per_frame", 0);
//   goals.RatioAtMost("cold read / raw read", coldMs, rawMs, 3.0, "ms");  // figures in hand
//   if (!child) goals.Fail("cold read", "the child run failed");
//   return goals.Finish();
//
// With --benchmark_filter, goals over runs that were left out are skipped, not failed.
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/support/Ratios.h"

namespace vireo::bench {

class Goals {
public:
    explicit Goals(const Results* results = nullptr) : results_(results) {
        if (results_)
            for (const auto& [run, why] : results_->errors) Fail(run, why);
    }

    // figure / baseline must be at most `goal`; both figures in `unit`.
    void RatioAtMost(const std::string& what, double figure, double baseline, double goal,
                     const char* unit) {
        if (!(figure > 0) || !(baseline > 0) || !std::isfinite(figure / baseline)) {
            Fail(what, "no figure to compare (" + Number(figure) + " " + unit + " against " +
                           Number(baseline) + " " + unit + ")");
            return;
        }
        const double ratio = figure / baseline;
        Row(ratio <= goal, what + ": " + Number(ratio) + "x (goal: at most " + Number(goal) +
                               "x; " + Number(figure) + " " + unit + " against " +
                               Number(baseline) + " " + unit + ")");
    }

    // The same over two benchmark runs' times.
    void RatioAtMost(const std::string& what, const std::string& run, const std::string& baseline,
                     double goal) {
        if (Skipped(run) || Skipped(baseline)) return;
        RatioAtMost(what, Seconds(run) * 1e3, Seconds(baseline) * 1e3, goal, "ms");
    }

    // A figure without a baseline (a count, a size) that must be at most `goal`.
    void AtMost(const std::string& what, double figure, double goal, const char* unit = "") {
        if (!std::isfinite(figure) || figure < 0) {
            Fail(what, "no figure");
            return;
        }
        const std::string u = *unit ? std::string(" ") + unit : "";
        Row(figure <= goal,
            what + ": " + Number(figure) + u + " (goal: at most " + Number(goal) + u + ")");
    }

    // A counter of a benchmark run that must be at most `goal`.
    void CounterAtMost(const std::string& what, const std::string& run, const std::string& counter,
                       double goal) {
        if (Skipped(run)) return;
        const auto byRun = results_->counters.find(run);
        if (byRun == results_->counters.end() || !byRun->second.count(counter)) {
            Fail(what, "no counter " + counter + " in " + run);
            return;
        }
        AtMost(what, byRun->second.at(counter), goal);
    }

    // A measurement that could not be made.
    void Fail(const std::string& what, const std::string& why) {
        Row(false, what + ": " + why + " (no figure for its goal)");
    }

    bool Failed() const { return failed_ > 0; }

    // Prints the summary; the exit status: 0 when every goal was met.
    int Finish() const {
        if (failed_)
            std::printf("FAILED: %d of %d goals missed\n", failed_, checked_);
        else if (checked_ == 0)
            std::printf("\nno goal checked (the runs it needs were filtered out)\n");
        else
            std::printf("all %d goals met\n", checked_);
        std::fflush(stdout);
        return failed_ ? 1 : 0;
    }

private:
    static std::string Number(double v) {
        char text[32];
        std::snprintf(text, sizeof text,
                      std::fabs(v) >= 100 || v == std::floor(v) ? "%.0f" : "%.3g", v);
        return text;
    }

    void Row(bool met, const std::string& line) {
        if (checked_ == 0) std::printf("\n");  // after the benchmark table's last line
        ++checked_;
        failed_ += !met;
        std::printf("%s %s\n", met ? "ok:    " : "FAILED:", line.c_str());
    }

    // A run left out by a filter (not failed) is skipped along with its goals.
    bool Skipped(const std::string& run) const {
        if (!results_) return false;
        if (results_->errors.count(run)) return true;  // failed, reported already
        return results_->filtered && !results_->seconds.count(run);
    }

    double Seconds(const std::string& run) const {
        const auto it = results_->seconds.find(run);
        return it == results_->seconds.end() ? 0 : it->second;
    }

    const Results* results_;
    int checked_ = 0;
    int failed_ = 0;
};

}  // namespace vireo::bench
