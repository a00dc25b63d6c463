/*
 * Damages saved text at random for tests of loading; the caller's generator decides the damage, so
 * a fixed seed repeats it.
 */
#pragma once

#include <random>
#include <string>

/// `text` with a few random cuts, repeats and extreme values.
inline std::string Damaged(std::string text, std::mt19937& random) {
    static const char* const kInsertions[] = {" -1 ", " 2147483647 ", " -2147483648 ", "9", " 0 ", " 3e38 ", "\"", "]"};
    for (int count = 1 + random() % 3; count > 0 && !text.empty(); --count) {
        const size_t at = random() % text.size();
        // Half the time the next digit is replaced, so that extreme values tend to land where a
        // number is read.
        const size_t digit = text.find_first_of("0123456789", at);
        const auto kind = random() % 4;
        if (kind == 0)
            text.erase(at, random() % 20);
        else if (kind == 1)
            text.insert(at, text.substr(random() % text.size(), random() % 40));
        else
            text.replace(digit == text.npos ? at : digit, 1, kInsertions[random() % std::size(kInsertions)]);
    }
    return text;
}
