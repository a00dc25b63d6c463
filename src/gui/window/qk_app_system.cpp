#include <cstdlib>
#include <ctime>

#include "gfx/font/qk_font.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/widget_hooks.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_cursor.h"
#include "media/audio/audio_system.h"
#include "media/image/qk_image_cache.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "platform/desktop.h"

namespace {

struct InterfaceFont {
    QK_Font** font;
    QK_Font** inUse;
    bool large;
    QK_Font::BitmapID builtIn;
    int points;
    QK_Font::Style style;
};

/// The "bold" fonts of the desktop's face are only larger.
constexpr InterfaceFont kInterfaceFonts[] = {
    {&QK_App::gRegularSmallFont, &QK_App::gRegularFont, false, QK_Font::kRegularSmall, 10, QK_Font::kPlain},
    {&QK_App::gItalicSmallFont, &QK_App::gItalicFont, false, QK_Font::kItalicSmall, 10, QK_Font::kItalic},
    {&QK_App::gBoldSmallFont, &QK_App::gBoldFont, false, QK_Font::kBoldSmall, 12, QK_Font::kPlain},
    {&QK_App::gMenuSmallFont, &QK_App::gMenuFont, false, QK_Font::kBoldSmall, 12, QK_Font::kPlain},
    {&QK_App::gRegularLargeFont, &QK_App::gRegularFont, true, QK_Font::kRegularLarge, 13, QK_Font::kPlain},
    {&QK_App::gItalicLargeFont, &QK_App::gItalicFont, true, QK_Font::kItalicLarge, 13, QK_Font::kItalic},
    {&QK_App::gBoldLargeFont, &QK_App::gBoldFont, true, QK_Font::kBoldLarge, 15, QK_Font::kPlain},
    {&QK_App::gMenuLargeFont, &QK_App::gMenuFont, true, QK_Font::kBoldLarge, 15, QK_Font::kPlain},
};

template <class Maker>
void ReplaceFonts(bool useLarge, Maker make) {
    for (const InterfaceFont& entry : kInterfaceFonts) {
        delete *entry.font;
        *entry.font = std::unique_ptr<QK_Font>(make(entry)).release();
        if (entry.large == useLarge)
            *entry.inUse = *entry.font;
    }
}

std::unique_ptr<QK_Font> BuiltInFont(const InterfaceFont& entry) {
    return QK_Font::GetBitmapFontEmbedded(entry.builtIn);
}

}  // namespace

void QK_App::InitQKSystem() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    QK_ImageOps::InitAlphaTables();
    QK_Cursor::InitStandardCursors();
    QK_ImageIo::InitImageLoader();
    ReplaceFonts(false, BuiltInFont);
    InstallWidgetHooks();
    QK_InitMediaPlugins();
    QK_InitAudio();
}

void QK_App::ShutdownQKSystem() {
    ShutdownMultiTouch();
    QK_ExitAudio();
    ReplaceFonts(false, [](const InterfaceFont&) { return nullptr; });
    QK_ImageIo::ExitImageLoader();
    QK_ImageCache::Shutdown();
    QK_Cursor::FreeStandardCursors();
    QK_TextureCache::Shutdown();
    Desktop::Stop();
}

void QK_App::LoadCustomFonts() {
    const QK_String face = QK_Font::GetSystemFontName();
    ReplaceFonts(fPrefs.GetBool("UseLargeFonts"), [&face](const InterfaceFont& entry) {
        auto font = QK_Font::GetNativeFont(face, entry.points, entry.style, true);
        return font ? std::move(font) : BuiltInFont(entry);
    });
}
