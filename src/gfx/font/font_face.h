#pragma once

#include <string>
#include <string_view>
#include <vector>

struct QK_image;
struct rgb_color;

/// What differs between the kinds of QK_Font. This base is the font of no kind.
class FontFace {
public:
    /// Bitmap and FreeType fonts measure and draw no more of a text than this many bytes.
    static constexpr size_t kMaxTextBytes = 4095;
    static constexpr int kInsideCharacter = -1;

    virtual ~FontFace() = default;

    virtual int Ascent() const { return 1; }
    virtual int LineHeight() const { return 1; }
    virtual int Width(std::string_view /*text*/) const { return 1; }
    /// The widths of the starts of a text, in one pass: entry i is Width(text.substr(0, i)) for i from 0 to the text's
    /// size, or kInsideCharacter where i falls inside a character as the face reads the text. Empty from a face that
    /// can only measure each start alone.
    virtual std::vector<int> StartWidths(std::string_view /*text*/) const { return {}; }
    /// `y` is the baseline.
    virtual void Draw(const QK_image& /*image*/, std::string_view /*text*/, int /*x*/, int /*y*/,
                      const rgb_color& /*color*/) const {}
    virtual std::string Name() const { return "<Unknown Font>"; }

protected:
    static constexpr int kSpacesPerTab = 4;
};
