#pragma once

#include <stop_token>
#include <string>
#include <vector>

/// The process ids of this process's children, from every thread's list.
std::vector<std::string> ChildProcesses();

/// Allocates and frees blocks of many sizes until it is asked to stop, so that another thread often finds the
/// allocator's locks held, as it would in a busy program. For a `std::jthread`.
void KeepAllocating(std::stop_token stop);
