#pragma once

#include <functional>

/// What plug-ins may ask of the program around them.
struct BaseEnvironment {
    /// Whether texts are in a multi-byte encoding other than UTF-8.
    static inline bool bsMBCS = false;
    /// The application installs this at start-up; until then nothing is copied.
    static inline std::function<void(const char* text)> copyToClipboard;
};

// A plug-in may bracket its work with these, but nothing here needs setting up.
inline void BASE_Startup() {}
inline void BASE_Shutdown() {}
inline void BInitCocoa() {}
inline void BFinishCocoa() {}

void CocoaCopyToClipboard(const char* text);
