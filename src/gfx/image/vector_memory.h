#pragma once

#include <cstring>

// Loads and stores of GCC's vector types at any alignment, for the pixel loops written over them. They are always
// inlined, so no call passes a wide vector in registers that the processor may lack, which is what the warning
// silenced here is about.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <class Vector>
[[gnu::always_inline]] inline Vector Load(const void* from) {
    Vector vector;
    std::memcpy(&vector, from, sizeof(vector));
    return vector;
}

template <class Vector>
[[gnu::always_inline]] inline void Store(void* to, Vector vector) {
    std::memcpy(to, &vector, sizeof(vector));
}

#pragma GCC diagnostic pop
