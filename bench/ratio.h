#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <limits>
#include <vector>

/// The wall-clock seconds that one call of `work` takes.
template <class Work>
double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The processor time this thread has had, in seconds: what a piece of work costs, whatever else the machine runs.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The processor time of the whole process, in seconds: for work that a library hands to threads of its own.
inline double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The thread's processor seconds that one call of `work` takes.
template <class Work>
double ThreadSecondsOf(Work&& work) {
    const double start = ThreadSeconds();
    work();
    benchmark::ClobberMemory();
    return ThreadSeconds() - start;
}

/// Calls `work` with the stack `bytes` deeper than here (rounded up to 16), and returns what it returns.
template <class Work>
[[gnu::noinline]] auto CallDeeperBy(size_t bytes, Work& work) {
    volatile char* const pad = static_cast<char*>(__builtin_alloca(bytes + 1));
    pad[0] = 0;
    return work();
}

/// As `ReportRatioOfMeasured`, in rounds, for work of a few milliseconds that a loaded machine disturbs: the
/// counter "ratio" is the median over the rounds of the subject's seconds over the baseline's. A round runs each
/// twice, subject, baseline, baseline, subject, so that neither always follows the other, and with the stack
/// moved by another 272 bytes, so that 15 rounds place the work's own stack all over a 4 KiB page: a loop that
/// keeps values on the stack while it stores pixels runs up to a fifth slower at some places than at others. One
/// round's ratio compares work done moments apart, and the median leaves out the rounds that load upset.
/// "subject_ms" and "baseline_ms" are each side's best time.
template <class Subject, class Baseline>
void ReportRatioInRounds(benchmark::State& state, Subject&& subject, Baseline&& baseline) {
    double bestSubject = std::numeric_limits<double>::infinity(), bestBaseline = bestSubject;
    std::vector<double> ratios;
    size_t depth = 0;
    for (auto _ : state) {
        const double s1 = CallDeeperBy(depth, subject), b1 = CallDeeperBy(depth, baseline);
        const double b2 = CallDeeperBy(depth, baseline), s2 = CallDeeperBy(depth, subject);
        bestSubject = std::min({bestSubject, s1, s2});
        bestBaseline = std::min({bestBaseline, b1, b2});
        ratios.push_back((s1 + s2) / (b1 + b2));
        depth = (depth + 272) % 4096;
    }
    if (ratios.empty())
        return;
    const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["subject_ms"] = bestSubject * 1000;
    state.counters["baseline_ms"] = bestBaseline * 1000;
    state.counters["ratio"] = *middle;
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
