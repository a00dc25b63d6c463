#pragma once

#include <cstdint>

/// How a key leads on to the next one.
enum ZlkKeyKind : int32_t {
    kZlkKeySmooth = 1,  ///< A curve through the neighbouring keys.
    kZlkKeyLinear = 2,
    kZlkKeyStep = 4,  ///< Holds until the next key.
};

/// One key of a parameter. Unknown kinds are read as smooth.
struct _Zlkkey {
    int32_t frame;  ///< A scene frame.
    int32_t kind;   ///< A ZlkKeyKind.
    float value;
};
