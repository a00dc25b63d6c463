#include "gui/widgets/qk_text_control.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/draw/word_wrap.h"
#include "gfx/font/font_face.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kTextInset = 3;
constexpr int kCaretWidth = 2;
constexpr int kCaretMargin = 8;
constexpr int kBlinkFrames = 20;
constexpr int kFramesWithCaret = 12;

/// A multi-line field does not draw the spaces at the start of a line, so they take no room.
int OffsetInLine(const QK_Font& font, const QK_String& text, const WordLine& line, int place, bool trimmed) {
    QK_String head = text.Slice(line.start, std::clamp(place, line.start, line.end));
    if (trimmed) {
        head.TrimLeft();
        head.Trim('\r');
        head.Trim('\n');
    }
    return head.IsEmpty() ? 0 : font.StringWidth(head);
}

/// Accents and descenders may reach as far as the frame.
QK_Rect WithOverhang(const QK_Rect& rect) {
    return Inset(rect, 0, -1);
}

}  // namespace

QK_Rect QK_TextControl::InnerRect() const {
    return Inset(Bounds(), std::max(kTextInset, TinyCornerRadius()), kTextInset);
}

QK_String QK_TextControl::ShownText() const {
    return fKind == FIELD_PASSWORD ? QK_String(std::string(fBuffer.Text().Length(), '*')) : fBuffer.Text();
}

/// There is always a last line for the caret to be in.
std::vector<WordLine> QK_TextControl::Lines(const QK_String& shown) const {
    if (fKind != FIELD_MULTILINE)
        return {{0, shown.Length()}};
    std::vector<WordLine> lines = WrapWords(shown, *Font(), InnerRect().Width());
    if (lines.empty() || shown.EndsWith("\r") || shown.EndsWith("\n"))
        lines.push_back({shown.Length(), shown.Length()});
    return lines;
}

/// A single line is measured once for all its places, until it changes; a line of megabytes takes a while.
int QK_TextControl::WidthTo(const QK_String& shown, int place) const {
    place = std::clamp(place, 0, shown.Length());
    if (fMeasuredFont != Font() || fMeasuredText != shown) {
        fStartWidths = Font()->StartWidths(shown.Std());
        fMeasuredText = shown;
        fMeasuredFont = Font();
    }
    if (fStartWidths.empty() || fStartWidths[place] == FontFace::kInsideCharacter)
        return place == 0 ? 0 : Font()->StringWidth(shown.Slice(0, place));
    return fStartWidths[place];
}

int QK_TextControl::FindPos(QK_Point where) const {
    const QK_String shown = ShownText();
    const std::vector<WordLine> lines = Lines(shown);
    const bool multiLine = fKind == FIELD_MULTILINE;
    where -= InnerRect().LeftTop();
    const size_t row = multiLine ? std::max(0, where.y) / Font()->LineToLineHeight() : 0;
    if (row >= lines.size())
        return shown.Length();

    // The end of a line that another follows is the start of that one.
    const WordLine& line = lines[row];
    const int last = row + 1 < lines.size() ? line.end - 1 : line.end;
    const auto offset = [&](int place) {
        return multiLine ? OffsetInLine(*Font(), shown, line, place, true) : WidthTo(shown, place);
    };
    // The first character whose middle lies right of the point. The middles only grow along the line, so halving
    // finds it; a single line is measured once for all its places.
    const auto isLeftOfPoint = [&](int place) {
        return offset(place) + offset(fBuffer.PlaceAfter(place)) < 2 * (where.x + fScrollOffset);
    };
    int first = line.start;
    int end = last;
    while (first < end) {
        // A byte that begins no character is one for the caret going right, and part of the one before it going
        // left: the middle must not fall back before the first place still in question.
        const int middle = std::max(first, fBuffer.PlaceBefore(first + (end - first) / 2 + 1));
        if (isLeftOfPoint(middle))
            first = fBuffer.PlaceAfter(middle);
        else
            end = middle;
    }
    return first;
}

void QK_TextControl::ScrollToCaret(const QK_String& shown) {
    if (!IsFocused() || fKind == FIELD_MULTILINE) {
        fScrollOffset = 0;
        return;
    }
    const int caret = WidthTo(shown, fBuffer.Caret());
    const int caretAtRight = caret - (InnerRect().Width() - 1 - kCaretMargin);
    if (fScrollOffset < caretAtRight || fBuffer.Caret() == shown.Length())
        fScrollOffset = caretAtRight;
    else
        fScrollOffset = std::min(fScrollOffset, caret - kCaretMargin);
    fScrollOffset = std::max(0, fScrollOffset);
}

std::optional<QK_Rect> QK_TextControl::PaintLine(QK_Graphics* g, const QK_String& shown, const WordLine& line,
                                                 const QK_Rect& row, bool isLast) const {
    const bool multiLine = fKind == FIELD_MULTILINE;
    const QK_String text = multiLine ? line.TrimmedIn(shown) : shown;
    const auto xOf = [&](int place) {
        return row.left + (multiLine ? OffsetInLine(*Font(), shown, line, place, true) : WidthTo(shown, place));
    };
    // A field being edited shows the place of its caret; the others keep the start of their text in view.
    const QK_textAlignment alignment = IsFocused() || multiLine ? kTextLeft : StartInView(*Font(), text, row.Width());
    PaintText(g, text, row, alignment, IsEnabled() ? QK_ColorOps::EditableText : QK_ColorOps::DisabledText);
    if (!IsFocused())
        return std::nullopt;

    const int start = fBuffer.SelectionStart();
    const int end = fBuffer.SelectionEnd();
    const int right = end >= line.end && !isLast ? row.right : xOf(end) - 1;
    const QK_Rect selected = QK_Rect(xOf(start), row.top, right, row.bottom).Intersection(InnerRect());
    if (start < end && start < line.end && selected.IsNormal()) {
        PaintRect(g, selected, QK_ColorOps::TextHighlight);
        g->SetClipRect(multiLine ? selected : WithOverhang(selected));
        PaintText(g, text, row, kTextLeft, QK_ColorOps::SelectedText);
        g->SetClipRect(WithOverhang(InnerRect()));
    }
    const int caret = fBuffer.Caret();
    if (caret < line.start || (caret >= line.end && !isLast))
        return std::nullopt;
    return RectAt({xOf(caret), row.top}, {kCaretWidth, row.Height()});
}

/// Inside the clip of the text.
void QK_TextControl::PaintCaret(QK_Graphics* g) const {
    if (fCaretRect && fShowsCaret && fBlinkFrame < kFramesWithCaret)
        PaintRect(g, *fCaretRect, QK_ColorOps::EditableText);
}

void QK_TextControl::DrawFrame(QK_Graphics*, int, float, float) {
    fBlinkFrame = (fBlinkFrame + 1) % kBlinkFrames;
}

/// The rest of the field stays as it was drawn; a line of megabytes takes a while to lay out.
void QK_TextControl::ShowFrame() {
    if (fBlinkFrame != 0 && fBlinkFrame != kFramesWithCaret)
        return;
    QK_Graphics* g = ViewGraphics();
    if (!g || !fCaretRect || fWithoutCaret.Width() != g->Image()->width ||
        fWithoutCaret.Height() != g->Image()->height) {
        Redraw();
        return;
    }
    QK_ImageOps::Blit(fWithoutCaret, g->Image());
    g->SetSmoothing(false);
    g->SetClipRect(WithOverhang(InnerRect()));
    PaintCaret(g);
    g->ClearClipRect();
    Refresh();
}

void QK_TextControl::RedrawMe(QK_Graphics* g) {
    const int radius = TinyCornerRadius();
    PaintRect(g, Inset(Bounds(), 1, 1), IsEnabled() ? QK_ColorOps::TextBackground : QK_ColorOps::DisabledTextBackground,
              radius);
    if (IsFocused())
        PaintRing(g, Bounds(), radius, QK_ColorOps::TextHighlight, QK_ColorOps::TextHighlight);
    else
        PaintRing(g, Bounds(), radius, IsEnabled());
    fCaretRect.reset();
    if (fNativeEditor)
        return;

    const QK_String shown = ShownText();
    ScrollToCaret(shown);
    const QK_Rect inner = InnerRect();
    QK_Rect row = inner;
    row.left -= fScrollOffset;
    if (fKind == FIELD_MULTILINE)
        row.bottom = row.top + Font()->LineToLineHeight() - 1;
    g->SetClipRect(WithOverhang(inner));
    const std::vector<WordLine> lines = Lines(shown);
    for (size_t index = 0; index < lines.size() && row.top <= inner.bottom; ++index) {
        if (std::optional<QK_Rect> caret = PaintLine(g, shown, lines[index], row, index + 1 == lines.size()))
            fCaretRect = caret;
        row.OffsetBy(0, row.Height());
    }
    if (fCaretRect && fWithoutCaret.CopyFrom(g->Image()) != 0)
        fCaretRect.reset();
    PaintCaret(g);
    g->ClearClipRect();
}
