#pragma once

#include <exception>
#include <utility>

/// Runs `work` and gives what it threw, or null. A thread that works for a job runs its work through this: an
/// exception that leaves a thread's function ends the program, where it should end only the job, with its text.
template <class Work>
std::exception_ptr CaughtFailure(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
