#pragma once

#include <optional>

#include "platform/native_cursor.h"

/// A shape for the mouse pointer.
class QK_Cursor {
public:
    /// An image of less than 16 by 16 pixels gives a cursor that shows as the arrow.
    QK_Cursor(const QK_image* image, int hotX, int hotY);
    explicit QK_Cursor(NativeCursor::Standard shape) : fNative(shape) {}

    const NativeCursor* PlatformCursor() const { return fNative ? &*fNative : nullptr; }

    static void InitStandardCursors();
    static void FreeStandardCursors();
    static inline QK_Cursor* waitCursor = nullptr;
    static inline QK_Cursor* iBeamCursor = nullptr;

private:
    std::optional<NativeCursor> fNative;
};
