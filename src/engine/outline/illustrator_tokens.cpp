/*
 * Builds each token character by character, keeping nothing between calls but the stream's
 * position.
 */
#include "engine/outline/illustrator_tokens.h"

#include "base/io/qk_io_stream.h"
#include "base/text/ascii.h"

std::string ReadIllustratorToken(QK_IoStream& stream) {
    constexpr size_t kLongestToken = 255;
    std::string token;
    bool inComment = false;
    bool inString = false;
    bool hasLetter = false;
    char byte = 0;
    while (token.size() < kLongestToken && stream.ReadChar(&byte)) {
        token += byte;
        if (inComment) {
            if (byte == '\n' || byte == '\r')
                break;
        } else if (inString || byte == '(') {
            // Letters in parentheses never reach hasLetter, so "(abc) Tj " ends after Tj, not abc.
            inString = byte != ')';
        } else if (byte == '%') {
            inComment = true;
        } else if (hasLetter && IsAsciiSpace(byte)) {
            // Spaces before the first letter only part operands: "10 20 m " comes back whole.
            break;
        } else {
            hasLetter |= IsAsciiLower(byte) || IsAsciiUpper(byte);
        }
    }
    return token;
}
