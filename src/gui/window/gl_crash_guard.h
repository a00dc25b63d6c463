#pragma once

/// A marker file that exists while an OpenGL context is being made. It holds the id of the process that makes it, so
/// that a copy of the program starting at the same moment is not taken for a crash: that copy leaves the marker to its
/// owner and makes its own context unguarded. One that is found before that, empty or naming this process or one that
/// no longer runs, was left by a run that the driver brought down.
class GLCrashGuard {
public:
    static bool IsSet();
    static void Set();
    static void Clear();
};
