#include "gui/widgets/text_buffer.h"

#include <algorithm>

void TextBuffer::SetText(const char* text) {
    fText = text;
    MoveCaret(fText.Length(), false);
}

void TextBuffer::SelectAll() {
    fAnchor = 0;
    fCaret = fText.Length();
}

void TextBuffer::MoveCaret(int place, bool extend) {
    fCaret = std::clamp(place, 0, fText.Length());
    if (!extend)
        fAnchor = fCaret;
}

int TextBuffer::PlaceBefore(int place) const {
    return place > 0 ? QK_String::BackupOneUTF8Character(fText, place) : 0;
}

int TextBuffer::PlaceAfter(int place) const {
    return QK_String::AdvanceOneUTF8Character(fText, place);
}

void TextBuffer::Insert(const char* text) {
    const QK_String head = fText.Left(SelectionStart()) + text;
    fText = head + fText.Slice(SelectionEnd(), fText.Length());
    MoveCaret(head.Length(), false);
}

void TextBuffer::EraseTo(int place) {
    if (fCaret == fAnchor)
        MoveCaret(place, true);
    Insert("");
}
