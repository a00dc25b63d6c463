#pragma once

/// A marker file that exists while an OpenGL context is being made. One that is found before that was left by a run
/// that the driver brought down.
class GLCrashGuard {
public:
    static bool IsSet();
    static void Set();
    static void Clear();
};
