#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

/// The wall-clock seconds that one call of `work` takes.
template <class Work>
double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// As `ReportRatio`, for work that measures itself: `subject` and `baseline` return the seconds that count.
template <class Subject, class Baseline>
void ReportRatioOfMeasured(benchmark::State& state, Subject&& subject, Baseline&& baseline) {
    double bestSubject = std::numeric_limits<double>::infinity();
    double bestBaseline = bestSubject;
    for (auto _ : state) {
        bestSubject = std::min(bestSubject, subject());
        bestBaseline = std::min(bestBaseline, baseline());
    }
    state.counters["subject_ms"] = bestSubject * 1000;
    state.counters["baseline_ms"] = bestBaseline * 1000;
    state.counters["ratio"] = bestSubject / bestBaseline;
}

/// Runs `subject` and `baseline` in turn and reports the counter "ratio": the subject's best time over the
/// baseline's. Best times from one run make the figure independent of the machine and nearly so of its load.
template <class Subject, class Baseline>
void ReportRatio(benchmark::State& state, Subject&& subject, Baseline&& baseline) {
    ReportRatioOfMeasured(
        state, [&] { return SecondsOf(subject); }, [&] { return SecondsOf(baseline); });
}
