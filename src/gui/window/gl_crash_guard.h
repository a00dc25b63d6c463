#pragma once

/// A marker file that exists while an OpenGL context is being made, so that a run that the driver brings down is known
/// at the next start. The copy of the program that makes it holds a claim on a file beside it until it is cleared, so
/// that a copy starting at the same moment is not taken for a crash: that copy leaves the marker to its owner and makes
/// its own context unguarded. A marker that no running copy claims was left by a crash, whatever process id it holds.
class GLCrashGuard {
public:
    static bool IsSet();
    static void Set();
    static void Clear();
};
