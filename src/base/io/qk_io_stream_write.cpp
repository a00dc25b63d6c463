// Writing single tokens.

#include <charconv>
#include <iterator>
#include <limits>

#include "base/io/qk_io_stream.h"
#include "base/text/number_text.h"

void QK_IoStream::IndentBeyondRoom() {
    constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    for (int level = 0; level < fIndentLevel; level += static_cast<int>(kTabs.size()))
        WriteText(kTabs.substr(0, fIndentLevel - level));
}

void QK_IoStream::PopIndent() {
    if (fIndentLevel > 0)
        --fIndentLevel;
}

void QK_IoStream::WriteInt(int value) {
    constexpr int kLongest = std::numeric_limits<int>::digits10 + 2;  // The digits and a sign.
    // Documents hold more whole numbers than anything else, so they go straight into lent room, as WriteText would
    // copy them: to_chars writes no byte beyond the number.
    if (fWriteLimit && fWriteLimit - fCursor >= kLongest) {
        char* const at = const_cast<char*>(fCursor);  // The lender's own bytes.
        PassWritten(std::to_chars(at, at + kLongest, value).ptr);
        return;
    }
    char text[kLongest];
    WriteText({text, std::to_chars(std::begin(text), std::end(text), value).ptr});
}

void QK_IoStream::WriteFloat(float value) {
    if (fExactFloats) {
        WriteText(ExactText(value));
        return;
    }
    // As WriteInt: a usual value goes straight into lent room, where its text writes no byte beyond itself.
    if (fWriteLimit && fWriteLimit - fCursor >= kUsualCompactTextRoom) {
        if (char* end = WriteUsualCompactText(value, const_cast<char*>(fCursor))) {
            PassWritten(end);
            return;
        }
    }
    char usual[kUsualCompactTextRoom];
    if (const char* end = WriteUsualCompactText(value, usual))
        WriteText({usual, end});
    else
        WriteText(CompactText(value));
}

void QK_IoStream::WriteString(const char* text) {
    if (text)
        WriteText(text);
}

void QK_IoStream::WriteLine(const char* text) {
    WriteString(text);
    Newline();
}

void QK_IoStream::WriteQuoteString(const char* text) {
    std::string_view rest = text ? text : "";
    WriteChar('"');
    while (fUseEscapeChars) {
        const size_t special = rest.find_first_of("\\\"");
        if (special == std::string_view::npos)
            break;
        WriteText(rest.substr(0, special));
        WriteChar('\\');
        WriteChar(rest[special]);
        rest.remove_prefix(special + 1);
    }
    WriteText(rest);
    WriteChar('"');
}

void QK_IoStream::WriteJSQuoteString(const char* text) {
    std::string quoted = "\"";
    for (const char byte : std::string_view(text ? text : "")) {
        if (byte == '\\')
            quoted += R"(\\\\)";
        else if (byte == '\'')
            quoted += R"(\')";
        else if (byte == '"')
            quoted += R"(\\")";
        else if (static_cast<unsigned char>(byte) < ' ')
            quoted += QK_String::StringWithFormat(R"(\\u%04x)", byte).View();
        else
            quoted += byte;
    }
    WriteText(quoted + '"');
}

void QK_IoStream::JSONWriteKey(const char* key) {
    WriteChar('"');
    WriteString(key);
    WriteString("\":");
}

void QK_IoStream::JSONWriteValue(float value) {
    std::string text = CompactText(value);
    if (text.ends_with('.'))  // JSON allows no point without a digit after it.
        text.pop_back();
    WriteText(text);
}
