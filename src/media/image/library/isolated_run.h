#pragma once

#include <functional>

#include "media/input_file.h"

/// Runs `work` in a copy of this process, so that a crash or an endless loop in it ends only the copy. It may use up
/// `processorSeconds`, and must take no lock that another thread could hold.
///
/// Returns what it wrote, from the start: the caller has to see whether that is complete. Null when it could not run.
InputFile RunIsolated(const std::function<void(std::FILE* output)>& work, unsigned processorSeconds);
