// What a stream carries beside its data: contexts, the error message, and checks on a file's claims.

#include "base/io/qk_io_stream.h"

#include <algorithm>
#include <limits>

void QK_IoStream::SetContextSlot(const void* tag, const void* object) {
    std::erase_if(fContexts, [tag](const auto& slot) { return slot.first == tag; });
    if (object)
        fContexts.emplace_back(tag, object);
}

void* QK_IoStream::ContextSlot(const void* tag) const {
    for (const auto& [slotTag, object] : fContexts) {
        if (slotTag == tag)
            return const_cast<void*>(object);  // The tag's type says whether the object is constant.
    }
    return nullptr;
}

void QK_IoStream::SetErrorMessage(const char* message) {
    if (!HasError())
        fErrorMessage = message;
}

int QK_IoStream::CurrentLine() {
    const int position = FilePos();
    Rewind();
    int line = 1;
    char byte = 0;
    for (int i = 0; i < position && ReadChar(&byte); ++i)
        line += byte == '\n';
    return line;
}

bool QK_IoStream::Fail(const char* what) {
    if (!HasError())
        fErrorMessage = QK_String::StringWithFormat("%s at line %d", what, CurrentLine());
    return false;
}

bool QK_IoStream::FailUnknownKeyword(std::string_view keyword) {
    // The message is made before Fail reads the data again, which may move what `keyword` views.
    return Fail(QK_String("Unknown keyword: ") + QK_String(keyword));
}

bool QK_IoStream::CountFits(long long count, int minItemBytes) {
    // The window is data not yet read, so a count that its bytes hold fits without asking the stream where it is. Most
    // counts are of a few items: a channel's keys, a curve's points.
    const long long inWindow = fWindowEnd - fCursor;
    if (count >= 0 && count <= inWindow && count * std::max(minItemBytes, 1) <= inWindow)
        return true;
    // No data is larger than an int can count, and so the product cannot overflow.
    return count >= 0 && count <= std::numeric_limits<int>::max() && HasBytesLeft(count * std::max(minItemBytes, 1));
}

bool QK_IoStream::HasBytesLeft(long long bytes) {
    return bytes <= std::max(FileSize() - FilePos(), 0);
}

bool QK_IoStream::ReadCount(int* count, int minItemBytes) {
    // Nearly every count is a single digit that ends within the window, and fits what follows it there: the general
    // form of a number, which a count that begins a line would take, reads that digit the same way.
    const char* const at = SkipAsciiSpace(fCursor, fWindowEnd);
    if (fWindowEnd - at >= 2 && IsAsciiDigit(at[0]) && IsAsciiSpace(at[1])) {
        const int digit = at[0] - '0';
        if (digit * std::max(minItemBytes, 1) <= fWindowEnd - (at + 1)) {
            fCursor = at + 1;
            *count = digit;
            return true;
        }
    }
    int claimed = 0;
    if (!ReadInt(&claimed) || !CountFits(claimed, minItemBytes))
        return false;
    *count = claimed;
    return true;
}
