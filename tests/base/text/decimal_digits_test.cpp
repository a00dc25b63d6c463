#include "base/text/decimal_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

/// The digits taken many at a time are those that a look at each byte takes, with the same value and the same end:
/// runs of every length up to and past a block, ended by every byte value, at every limit of digits and of the window.
TEST(DecimalDigits, TakesWhatALoopOverTheBytesTakes) {
    constexpr int kLongestRun = 12;
    for (int run = 0; run <= kLongestRun; ++run) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text;
            for (int digit = 0; digit < run; ++digit)
                text += static_cast<char>('0' + (digit * 7 + 3) % 10);
            text += static_cast<char>(byte);
            text += "98765432";  // Digits beyond the end, which neither may take.
            for (int maxDigits = 0; maxDigits <= kLongestRun + 2; ++maxDigits) {
                for (int room = 0; room <= static_cast<int>(text.size()); ++room) {
                    const char* const begin = text.data();
                    const char* const end = begin + room;
                    std::uint64_t expected = 42;
                    const char* expectedEnd = begin;
                    for (; expectedEnd != end && expectedEnd - begin < maxDigits && IsAsciiDigit(*expectedEnd);
                         ++expectedEnd)
                        expected = expected * 10 + static_cast<std::uint64_t>(*expectedEnd - '0');
                    std::uint64_t value = 42;
                    ASSERT_EQ(TakeDecimalDigits(begin, end, maxDigits, &value), expectedEnd)
                        << run << " " << byte << " " << maxDigits << " " << room;
                    ASSERT_EQ(value, expected) << run << " " << byte << " " << maxDigits << " " << room;
                }
            }
        }
    }
}

}  // namespace
