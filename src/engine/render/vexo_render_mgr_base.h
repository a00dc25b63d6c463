#pragma once

#include "base/text/qk_string.h"

struct VexoRenderOptions;

/// Runs a render job in small steps. The owner sets the options, calls `Tick` until it answers false, showing progress
/// in between, and then asks whether the job failed.
class VexoRenderMgrBase {
public:
    virtual ~VexoRenderMgrBase() = default;

    /// The record stays the caller's, and must outlive the job. The caller also opens and closes any movie writer.
    virtual void SetOptions(VexoRenderOptions* options) = 0;
    /// False when the job is over.
    virtual bool Tick() = 0;

    virtual int CurFrame() const = 0;
    virtual int CurMovieFrame() const = 0;
    virtual int NumThreads() const = 0;
    /// Both run from 0 to 1.
    virtual float PercentDone(int thread) const = 0;
    virtual float PercentMovieDone() const = 0;

    virtual void EndRendering() {}
    virtual void PauseRendering(bool /*pause*/) {}

    /// A job ends at its first failure. A cancelled one has not failed.
    bool Failed() const { return !fFailure.IsEmpty(); }
    /// A sentence for the user; empty unless the job failed.
    const char* Failure() const { return fFailure; }

protected:
    QK_String fFailure;
};
