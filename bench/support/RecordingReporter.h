#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vq::bench {

// Remembers each benchmark's real and CPU time per iteration (in the benchmark's unit) while
// printing as usual, so that a benchmark program can print ratios against a baseline measured
// in the same run.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The ratio of two recorded times; nothing when either is missing.
    std::optional<double> ratio(const std::string &measured, const std::string &baseline) const
    {
        const auto top = times.find(measured);
        const auto bottom = times.find(baseline);
        if (top == times.end() || bottom == times.end() || bottom->second <= 0)
            return std::nullopt;
        return top->second / bottom->second;
    }

    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};

// Runs the benchmarks the command line selects, each reported to `reporter`.
inline void runRecordedBenchmarks(int &argc, char **argv, benchmark::BenchmarkReporter &reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace vq::bench
