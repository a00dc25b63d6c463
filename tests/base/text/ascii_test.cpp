#include "base/text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The ends of runs of white space and of words, found many bytes at a time, are those that a look at each byte finds:
/// every byte value, at every place of the blocks of sixteen and eight bytes that the search takes and of the rest.
TEST(Ascii, FindsTheEndsOfRunsAsEachByteTells) {
    constexpr int kLength = 41;
    for (const char fill : {' ', '\t', 'x'}) {
        for (int byte = 0; byte < 256; ++byte) {
            for (int at = 0; at < kLength; ++at) {
                std::string text(kLength, fill);
                text[at] = static_cast<char>(byte);
                const char* const begin = text.data();
                const char* const end = begin + text.size();
                const auto firstWhere = [&](bool space) {
                    int index = 0;
                    while (index < kLength && IsAsciiSpace(text[index]) != space)
                        ++index;
                    return begin + index;
                };
                ASSERT_EQ(SkipAsciiSpace(begin, end), firstWhere(false)) << int(fill) << " " << byte << " " << at;
                ASSERT_EQ(FindAsciiSpace(begin, end), firstWhere(true)) << int(fill) << " " << byte << " " << at;
            }
        }
    }
}

}  // namespace
