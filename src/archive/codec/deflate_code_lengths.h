#pragma once

#include <cstdint>

namespace deflate {

// The runs of a code-length sequence: equal lengths go as 16 (repeat the previous 3 to 6 times), zeros as 17
// (3 to 10) or 18 (11 to 138). `emit(symbol, extra)` is called for each symbol of the code-length alphabet, so that
// counting the symbols and sending them walk the runs alike.
template <typename Emit>
void walk_code_length_runs(uint8_t const* lengths, int n, Emit&& emit) {
    int previous = -1;
    int next = lengths[0];
    int count = 0;
    int max_count = next == 0 ? 138 : 7;
    int min_count = next == 0 ? 3 : 4;
    for (int i = 0; i < n; ++i) {
        int const current = next;
        next = i + 1 < n ? lengths[i + 1] : -1;
        if (++count < max_count && current == next)
            continue;
        if (count < min_count) {
            for (int k = 0; k < count; ++k)
                emit(current, 0);
        } else if (current != 0) {
            if (current != previous) {
                emit(current, 0);
                --count;
            }
            emit(16, count - 3);
        } else if (count <= 10) {
            emit(17, count - 3);
        } else {
            emit(18, count - 11);
        }
        count = 0;
        previous = current;
        if (next == 0) {
            max_count = 138;
            min_count = 3;
        } else if (current == next) {
            max_count = 6;
            min_count = 3;
        } else {
            max_count = 7;
            min_count = 4;
        }
    }
}

}  // namespace deflate
