#pragma once

#include "archive/nio/input.h"
#include "archive/nio/output.h"
#include "archive/sys/thread.h"

namespace nio {

/// The body of a codec: reads all of its source and writes all of its sink in `_run`, synchronously. A codec stage
/// runs it on a thread of its own; tests and benchmarks can call `run` directly.
class transform : public basic::runnable {
public:
    transform() = default;
    transform(input& source, output& sink) : fSource(&source), fSink(&sink) {}

    void set_source(input& source) { fSource = &source; }
    void set_sink(output& sink) { fSink = &sink; }
    input* source() const { return fSource; }
    output* sink() const { return fSink; }

    /// Runs `_run`; on success finishes both channels. On failure abandons both, so that the partners on the far
    /// side of a pipe fail at once, and throws on (a failure from outside the toolkit's family and the standard
    /// exceptions becomes "transform failure (algorithm error or bad input)").
    void run() override;

protected:
    virtual void _run() = 0;

    input* fSource = nullptr;
    output* fSink = nullptr;
};

}  // namespace nio
