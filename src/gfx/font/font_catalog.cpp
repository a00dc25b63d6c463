/*
 * Finds installed fonts through Fontconfig, by name and style or by a character they must have.
 * Each public function loads the library first and returns an empty result if that fails, so the
 * helpers can rely on it. Request builds a pattern, which List takes as a strict filter and
 * Nearest as a wish to come close to. LocationOf then reduces the chosen font to its file, its
 * index and the styling still to be imitated.
 */
#include "gfx/font/font_catalog.h"

#include <algorithm>
#include <memory>

#include "gfx/font/fontconfig_library.h"
#include "gfx/font/qk_font.h"

namespace {

// The deleter is not run on null, so a failed lookup can be held and tested like any other.
template <typename Object>
using Owned = std::unique_ptr<Object, void (*)(Object*)>;
using Pattern = Owned<FcPattern>;

const FcChar8* FcText(const std::string& text) {
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

std::string TextOf(const FcPattern* pattern, const char* property) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, property, 0, &value) != FcResultMatch)
        return {};
    // The text belongs to the pattern, so it is copied before the pattern can go.
    return reinterpret_cast<const char*>(value);
}

int NumberOf(const FcPattern* pattern, const char* property) {
    // A property the pattern lacks leaves this 0.
    int value = 0;
    FcPatternGetInteger(pattern, property, 0, &value);
    return value;
}

Pattern Request(const char* property, const std::string& name, int style) {
    Pattern request(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(request.get(), property, FcText(name));
    // Only scalable outline fonts are wanted.
    FcPatternAddBool(request.get(), FC_OUTLINE, FcTrue);
    if (style == QK_Font::kBold)
        FcPatternAddInteger(request.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (style == QK_Font::kItalic)
        FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ITALIC);
    return request;
}

/// Fontconfig answers any request with its nearest font, however unlike.
Pattern Nearest(const Pattern& request) {
    // Both substitutions must come before the match: they apply the configuration's aliases and
    // fill in the defaults that FcFontMatch compares.
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    FcResult result;
    return Pattern(FcFontMatch(nullptr, request.get(), &result), FcPatternDestroy);
}

/// The installed fonts that have every property of `filter`, with their files and families.
Owned<FcFontSet> List(const Pattern& filter) {
    // The listed patterns carry these three properties alone, so a font from List tells nothing of
    // its weight or slant.
    const Owned<FcObjectSet> wanted(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, nullptr), FcObjectSetDestroy);
    return Owned<FcFontSet>(FcFontList(nullptr, filter.get(), wanted.get()), FcFontSetDestroy);
}

Pattern FirstInstalled(const char* property, const std::string& name) {
    const Owned<FcFontSet> fonts = List(Request(property, name, QK_Font::kPlain));
    // The set frees its fonts when this function returns, so the first one is duplicated.
    return Pattern(fonts && fonts->nfont > 0 ? FcPatternDuplicate(fonts->fonts[0]) : nullptr, FcPatternDestroy);
}

std::optional<FontLocation> LocationOf(const Pattern& font, int style) {
    if (!font)
        return std::nullopt;
    FcBool embolden = FcFalse;
    FcPatternGetBool(font.get(), FC_EMBOLDEN, 0, &embolden);
    FcMatrix* shear = nullptr;
    const bool sheared = FcPatternGetMatrix(font.get(), FC_MATRIX, 0, &shear) == FcResultMatch;
    // A slant is imitated only for an italic request, where the match brings a shearing matrix or
    // is itself upright; a missing slant reads as 0, which is upright too.
    return FontLocation{TextOf(font.get(), FC_FILE), NumberOf(font.get(), FC_INDEX), embolden == FcTrue,
                        style == QK_Font::kItalic && (sheared || NumberOf(font.get(), FC_SLANT) == FC_SLANT_ROMAN)};
}

}  // namespace

std::vector<std::string> InstalledFontFiles() {
    if (!LoadFontconfigLibrary())
        return {};
    // An empty pattern filters nothing out.
    const Owned<FcFontSet> fonts = List(Pattern(FcPatternCreate(), FcPatternDestroy));
    std::vector<std::string> paths;
    for (int i = 0; fonts && i < fonts->nfont; ++i)
        paths.push_back(TextOf(fonts->fonts[i], FC_FILE));
    // A file holding several faces is listed once for each, and unique drops only neighbours, so
    // the sort comes first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::string InterfaceFontFamily() {
    if (!LoadFontconfigLibrary())
        return {};
    // This is a generic name, which the substitution in Nearest turns into a real family.
    const Pattern font = Nearest(Request(FC_FAMILY, "sans-serif", QK_Font::kPlain));
    return font ? TextOf(font.get(), FC_FAMILY) : std::string();
}

std::optional<FontLocation> FindFont(const std::string& name, int style) {
    if (!LoadFontconfigLibrary())
        return std::nullopt;
    // The strict listing comes first because Nearest would answer an unknown name with some other
    // font.
    if (FirstInstalled(FC_FAMILY, name))
        return LocationOf(Nearest(Request(FC_FAMILY, name, style)), style);

    // The name may instead be that of a single face. Bold or italic is then sought in that face's
    // family, while any other style takes the face as it is; with no such face the result is
    // empty.
    const Pattern face = FirstInstalled(FC_FULLNAME, name);
    if (face && (style == QK_Font::kBold || style == QK_Font::kItalic))
        return LocationOf(Nearest(Request(FC_FAMILY, TextOf(face.get(), FC_FAMILY), style)), style);
    return LocationOf(face, style);
}

std::optional<FontLocation> FindFallbackFont(const std::string& name, int style, char32_t character) {
    if (!LoadFontconfigLibrary())
        return std::nullopt;
    const Owned<FcCharSet> needed(FcCharSetCreate(), FcCharSetDestroy);
    FcCharSetAddChar(needed.get(), character);
    const Pattern request = Request(FC_FAMILY, name, style);
    FcPatternAddCharSet(request.get(), FC_CHARSET, needed.get());

    // The character set only weighs in the match, so the font found may still lack the character
    // and has to be checked.
    const Pattern font = Nearest(request);
    FcCharSet* covered = nullptr;
    if (!font || FcPatternGetCharSet(font.get(), FC_CHARSET, 0, &covered) != FcResultMatch ||
        !FcCharSetHasChar(covered, character))
        return std::nullopt;
    return LocationOf(font, style);
}
