#pragma once

#include <algorithm>

#include "base/text/qk_string.h"

/// A text that is being edited, with its caret and selection. Places count bytes, and lie between UTF-8 characters.
class TextBuffer {
public:
    const QK_String& Text() const { return fText; }
    /// The caret goes to the end.
    void SetText(const char* text);

    int Caret() const { return fCaret; }
    int SelectionStart() const { return std::min(fCaret, fAnchor); }
    int SelectionEnd() const { return std::max(fCaret, fAnchor); }
    QK_String Selection() const { return fText.Slice(SelectionStart(), SelectionEnd()); }
    void SelectAll();
    /// With `extend`, the other end of the selection stays.
    void MoveCaret(int place, bool extend);
    int PlaceBefore(int place) const;
    int PlaceAfter(int place) const;

    /// In place of the selection.
    void Insert(const char* text);
    /// Removes the selection, or without one what lies between the caret and `place`.
    void EraseTo(int place);

private:
    QK_String fText;
    int fCaret = 0;
    int fAnchor = 0;
};
