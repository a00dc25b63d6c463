/*
 * Gives bitmap, FreeType and native fonts one interface by forwarding to the FontFace that each
 * font owns. The factories choose the kind and return null when the font cannot be opened.
 * Single-line measuring and drawing first put the text into visual order, so that the face sees
 * the same sequence of glyphs in both. What only one kind can do is reached by a dynamic_cast and
 * does nothing, or returns null or false, for the others.
 */
#include "gfx/font/qk_font.h"

#include <algorithm>
#include <cstdlib>

#include "base/io/file_replacement.h"
#include "base/text/qk_string.h"
#include "base/text/visual_order.h"
#include "gfx/draw/word_wrap.h"
#include "gfx/font/bitmap_face.h"
#include "gfx/font/builtin_fonts.h"
#include "gfx/font/code_points.h"
#include "gfx/font/native_face.h"
#include "gfx/font/outline_face.h"
#include "gfx/image/qk_image.h"

namespace {

constexpr int kCompanionScale = 2;
/// No text that starts further out can reach an image, and below this no sum of positions overflows.
constexpr int kFarthestPen = 1 << 29;

std::string_view ViewOf(const char* text) {
    return text ? text : "";
}

/// The text in the order of its glyphs from left to right; `storage` holds it where that is not the typed order, which
/// only a text with right-to-left letters needs; the others cost a scan of their bytes.
std::string_view InDrawingOrder(std::string_view text, std::string& storage) {
    // The result points into either `text` or `storage`, so callers declare `storage` ahead of the
    // view and keep it until the face is done.
    if (!HoldsRightToLeft(text))
        return text;
    storage = EncodeCodePoints(InVisualOrder(DecodeCodePoints(text)));
    return storage;
}

OutlineFace* AsOutline(const std::unique_ptr<FontFace>& face) {
    return dynamic_cast<OutlineFace*>(face.get());
}

}  // namespace

QK_Font::QK_Font() : fFace(std::make_unique<FontFace>()) {}

// The face must not be null, since the methods call it without a check.
QK_Font::QK_Font(std::unique_ptr<FontFace> face) : fFace(std::move(face)) {}

QK_Font::~QK_Font() = default;

std::unique_ptr<QK_Font> QK_Font::GetBitmapFontEmbedded(int id) {
    return std::make_unique<QK_Font>(std::make_unique<BitmapFace>(BuiltinFontTables(id)));
}

std::unique_ptr<QK_Font> QK_Font::GetFreeTypeFontFile(const char* path, int faceIndex) {
    FreeTypeFile file = OpenFreeTypeFile(path, faceIndex);
    return file ? std::make_unique<QK_Font>(std::make_unique<OutlineFace>(std::move(file))) : nullptr;
}

std::unique_ptr<QK_Font> QK_Font::GetNativeFont(const char* name, int pointSize, int style, bool withCompanion) {
    // The size is handed on as a pixel height: 13 opens a 13-pixel face and, below, a 26-pixel
    // companion.
    std::unique_ptr<NativeFace> face = name ? NativeFace::Open(name, pointSize, style) : nullptr;
    if (!face)
        return nullptr;
    auto font = std::make_unique<QK_Font>(std::move(face));
    font->fIsNative = true;
    // The inner call passes false, so a companion has none of its own. It stays null if it cannot
    // be opened, and the font is still returned.
    if (withCompanion)
        font->fCompanion = GetNativeFont(name, pointSize * kCompanionScale, style, false);
    return font;
}

std::unique_ptr<QK_Font> QK_Font::RasterizeFreeType() const {
    // Captures the size and height compensation that are set at this moment.
    const OutlineFace* face = AsOutline(fFace);
    return face ? std::make_unique<QK_Font>(std::make_unique<BitmapFace>(face->Rasterize())) : nullptr;
}

QK_String QK_Font::GetSystemFontName() {
    return InterfaceFontFamily();
}

QK_String QK_Font::GetControlFontName() {
    return InterfaceFontFamily();
}

void QK_Font::SetPixelSize(int pixels) {
    // A native face has its size fixed when it is opened, and this leaves it as it is.
    if (OutlineFace* face = AsOutline(fFace))
        face->SetPixelSize(pixels);
}

void QK_Font::SetPointSize(int points, int dpi) {
    if (OutlineFace* face = AsOutline(fFace))
        face->SetPointSize(points, dpi);
}

void QK_Font::SetHeightCompensation(int pixels) {
    if (OutlineFace* face = AsOutline(fFace))
        face->SetHeightCompensation(pixels);
}

int QK_Font::FontHeight() const {
    // The height above the baseline only; LineToLineHeight gives the distance between lines.
    return fFace->Ascent();
}

int QK_Font::LineToLineHeight() const {
    return fFace->LineHeight();
}

int QK_Font::StringWidth(const char* text) const {
    std::string storage;
    return fFace->Width(InDrawingOrder(ViewOf(text), storage));
}

std::vector<int> QK_Font::StartWidths(std::string_view text) const {
    // Passed on in the typed order, because the entries are indexed by the bytes of `text`, which
    // reordering would move.
    return fFace->StartWidths(text);
}

int QK_Font::StringWidthWithNewlines(const char* text) const {
    int widest = 0;
    std::string storage;
    for (std::string_view rest = InDrawingOrder(ViewOf(text), storage); !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        widest = std::max(widest, fFace->Width(line));
        // Skips the line and its break. The last line has no break, and removing more than is left
        // would be undefined, hence the bound. "ab\n" is measured as the one line "ab".
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    }
    return widest;
}

int QK_Font::StringHeightWithWordWrap(const char* text, int maxWidth) const {
    // Line breaks are looked for first because a native face measures the widest line, so a text
    // of several short lines would seem to fit on one.
    if (!text || (!HasLineBreak(text) && StringWidth(text) <= maxWidth))
        return LineToLineHeight();
    const auto lines = WrapText(text, maxWidth, [this](const char* line) { return StringWidth(line); });
    // An empty result still counts as one line; three lines of height 14 give 42.
    return std::max<int>(std::ssize(lines), 1) * LineToLineHeight();
}

void QK_Font::DrawString(const QK_image* image, const char* text, int x, int y, const rgb_color& color) const {
    // Text runs to the right from x, so a start at or beyond the right edge shows nothing. llabs
    // takes the magnitude in a wider type, where that of the lowest int fits.
    if (!image || !image->IsValid() || x >= image->width || x < -kFarthestPen || std::llabs(y) > kFarthestPen)
        return;
    std::string storage;
    fFace->Draw(*image, InDrawingOrder(ViewOf(text), storage), x, y + fPositionCompensation, color);
}

QK_String QK_Font::Name() const {
    return fFace->Name();
}

FT_FaceRec_* QK_Font::FreeTypeFace() const {
    const OutlineFace* face = AsOutline(fFace);
    // The font still owns the handle and closes it when it is destroyed.
    return face ? face->Handle() : nullptr;
}

bool QK_Font::DumpBitmapFont(const char* path, const char* prefix) const {
    const auto* face = dynamic_cast<const BitmapFace*>(fFace.get());
    // The file is touched only for a bitmap font; an outline font has to go through
    // RasterizeFreeType first.
    return face && ReplaceFileContents(path, BitmapFontSource(face->Tables(), std::string(ViewOf(prefix))));
}
