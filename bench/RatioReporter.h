#pragma once
// Console output of Google Benchmark plus the ratio of our way to the raw one, both measured in
// the same run: the median of repeated runs when there are repetitions, the single run otherwise.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // report(ours, raw) prints the figures once the run is over (times in the benchmarks' unit).
    RatioReporter(std::string ours, std::string raw, std::function<void(double ours, double raw)> report)
        : oursName_(std::move(ours)), rawName_(std::move(raw)), report_(std::move(report))
    {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!single && r.aggregate_name != "median") continue;
            if (r.run_name.function_name == oursName_) ours_ = r.GetAdjustedRealTime();
            if (r.run_name.function_name == rawName_) raw_ = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (ours_ > 0 && raw_ > 0) report_(ours_, raw_);
    }

private:
    std::string oursName_, rawName_;
    std::function<void(double, double)> report_;
    double ours_ = 0, raw_ = 0;
};
