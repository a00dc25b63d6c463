#pragma once

#include <memory>
#include <string_view>
#include <vector>

class FontFace;
class QK_String;
struct FT_FaceRec_;
struct QK_image;
struct rgb_color;

/// A text face at one size: measures UTF-8 text and draws it, anti-aliased, into an image.
///
/// A font is a built-in bitmap font, a FreeType face opened from a file, or a native font, which the desktop
/// chooses by name. Any of them may be measured and drawn from several threads at once. A line that holds right-to-left
/// script is measured and drawn in its reading order; StartWidths alone measures the text as it was typed, for a caret.
class QK_Font {
public:
    /// The built-in bitmap fonts.
    enum BitmapID { kRegularSmall, kBoldSmall, kItalicSmall, kRegularLarge, kBoldLarge, kItalicLarge };
    /// The styles of a native font.
    enum Style { kPlain, kBold, kItalic };

    /// A font of no kind: it measures 1 and draws nothing.
    QK_Font();
    explicit QK_Font(std::unique_ptr<FontFace> face);
    ~QK_Font();
    QK_Font(const QK_Font&) = delete;
    QK_Font& operator=(const QK_Font&) = delete;

    // Making fonts. Those that can fail give null. FreeType starts itself on first use.

    /// `id` is a BitmapID; any other value gives kRegularSmall.
    static std::unique_ptr<QK_Font> GetBitmapFontEmbedded(int id);
    /// Opens one face of a font file, at a size of 12 pixels.
    static std::unique_ptr<QK_Font> GetFreeTypeFontFile(const char* path, int faceIndex);
    /// `name` is a family or a full face name, `style` a Style; one point is one pixel. The companion is the same
    /// face at twice the size, which keeps text sharp on high-resolution screens.
    static std::unique_ptr<QK_Font> GetNativeFont(const char* name, int pointSize, int style, bool withCompanion);
    /// A bitmap font of the codes 0 to 255 of this FreeType font at its current size; null for the other kinds.
    std::unique_ptr<QK_Font> RasterizeFreeType() const;

    // The installed fonts. The table is built once, by whoever asks first; other threads wait for it.

    /// Builds the table ahead of need. Shaped as a thread procedure; the argument is not used.
    static void BuildFontTables(void* = nullptr);
    /// The face names ("DejaVu Sans Bold"), sorted, and in the same order the full paths of their files.
    static const std::vector<QK_String>& FontNames();
    static const std::vector<QK_String>& FontFileNames();
    static bool FontIsAvailable(const char* faceName);
    static std::unique_ptr<QK_Font> CreateFontByName(const char* faceName);
    static std::unique_ptr<QK_Font> CreateFontByID(int index);
    /// Opens the first installed font file of that name, given without its folder.
    static std::unique_ptr<QK_Font> CreateFontByFileName(const char* fileName, int faceIndex);

    /// The names of the desktop's interface font and of its font for messages, as GetNativeFont takes them.
    static QK_String GetSystemFontName();
    static QK_String GetControlFontName();

    // Size. Only FreeType fonts can be resized.

    void SetPixelSize(int pixels);
    void SetPointSize(int points, int dpi);
    /// Pixels added to a FreeType font's height and line spacing.
    void SetHeightCompensation(int pixels);
    /// Pixels added to the baseline of every DrawString.
    void SetPositionCompensation(int pixels) { fPositionCompensation = pixels; }

    // Measuring, in pixels.

    /// The ascent.
    int FontHeight() const;
    int LineToLineHeight() const;
    int StringWidth(const char* text) const;
    /// StringWidth of every start of the text, measured in one pass (FontFace::StartWidths); empty where the face
    /// cannot.
    std::vector<int> StartWidths(std::string_view text) const;
    /// The width of the widest line.
    int StringWidthWithNewlines(const char* text) const;
    int StringHeightWithWordWrap(const char* text, int maxWidth) const;

    /// Draws one line with the pen starting at x and the baseline at y. Native fonts need a 32-bit image.
    void DrawString(const QK_image* image, const char* text, int x, int y, const rgb_color& color) const;
    /// Mixes `color` into `image` by a glyph's coverage, one byte a pixel or, with `mono`, one bit.
    static void BlitGlyph(const QK_image* glyph, const QK_image* image, int x, int y, const rgb_color& color,
                          bool mono);

    QK_String Name() const;
    bool IsNative() const { return fIsNative; }
    /// The double-size font for a pixel scaling above 1, or null.
    QK_Font* Companion() const { return fCompanion.get(); }
    /// The FT_Face of a FreeType font, for reading outlines; null for the other kinds.
    FT_FaceRec_* FreeTypeFace() const;

    /// Writes a bitmap font's tables as source text; false for the other kinds or when the file cannot be written.
    bool DumpBitmapFont(const char* path, const char* prefix) const;

private:
    std::unique_ptr<FontFace> fFace;
    std::unique_ptr<QK_Font> fCompanion;
    int fPositionCompensation = 0;
    bool fIsNative = false;
};
