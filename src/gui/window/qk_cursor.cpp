/*
 * Builds pointer shapes from images or standard kinds, and keeps two shared standard cursors that
 * are made and freed as a pair.
 */
#include "gui/window/qk_cursor.h"

#include <utility>

#include "gui/window/qk_platform_image.h"

QK_Cursor::QK_Cursor(const QK_image* image, int hotX, int hotY) {
    constexpr int kSmallestSide = 16;
    if (!image || image->width < kSmallestSide || image->height < kSmallestSide)
        return;
    if (const QK_PlatformImage pixels(image, true); pixels.IsValid())
        fNative.emplace(*pixels.Image(), hotX, hotY);
}

void QK_Cursor::InitStandardCursors() {
    // Freeing first lets a second call replace the pair without leaking it.
    FreeStandardCursors();
    waitCursor = new QK_Cursor(NativeCursor::kWait);
    iBeamCursor = new QK_Cursor(NativeCursor::kIBeam);
}

void QK_Cursor::FreeStandardCursors() {
    delete std::exchange(waitCursor, nullptr);
    delete std::exchange(iBeamCursor, nullptr);
}
