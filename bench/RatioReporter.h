// The console reporter of our benchmark programs: it keeps each benchmark's time, so
// that a program can print how one measure compares with its peer or its bound.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct TRatioReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> Times;

    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& r : Runs) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }

    // "Name / PeerLabel = ratio (goal: at most Goal)", Name's time over Peer's; a measure
    // shown for its part has no goal (Goal 0). Nothing when either did not run.
    void Print(const std::string& Name, const std::string& Peer, double Goal, const std::string& PeerLabel = "") {
        if (!Times.count(Name) || Times[Peer] <= 0) return;
        std::printf("%s / %s = %.3f", Name.c_str(), (PeerLabel.empty() ? Peer : PeerLabel).c_str(), Times[Name] / Times[Peer]);
        if (Goal > 0) std::printf(" (goal: at most %g)", Goal);
        std::printf("\n");
    }
};
