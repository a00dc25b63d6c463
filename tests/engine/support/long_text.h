#pragma once

#include <array>
#include <string>

/// Words like those of a placeholder paragraph, joined by spaces, cut to `bytes`: a text that a user pastes.
inline std::string PastedWords(size_t bytes) {
    constexpr std::array kWords = {"lorem", "ipsum", "dolor", "sit",     "amet",   "consectetur", "adipiscing",
                                   "elit",  "sed",   "do",    "tempor",  "magna",  "aliqua",      "ut",
                                   "enim",  "minim", "quis",  "nostrud", "labore", "dolore"};
    std::string text;
    text.reserve(bytes + 16);
    for (size_t word = 0; text.size() < bytes; word = (word * 7 + 3) % kWords.size()) {
        text += kWords[word];
        text += ' ';
    }
    text.resize(bytes);
    return text;
}
