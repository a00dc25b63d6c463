#pragma once

#include "media/support/b_array_string.h"

enum E_OPENMODE { kOpenForReading = 0, kOpenForWriting = 1 };

/// Options of `OpenFile` that forbid the use of video hardware.
inline constexpr unsigned long kNoHardwareDecoding = 0x7;
inline constexpr unsigned long kNoHardwareEncoding = 0x700;

/// The bytes alpha, red, green, blue.
enum E_CHANNELFORMAT { kChannelFormatARGB = 257 };

/// What a media plug-in may ask about the system.
class BMediaHelper {
public:
    enum E_MEDIATYPE { kVideoMedia, kAudioMedia };
    enum E_FRAMEWORK : int { kQTKit = 4, kAVFoundation = 5 };

    /// As given to BMediaPlugin::LoadPlugins.
    static inline unsigned long smPluginFlags = 0;

    /// The kernel's release, such as "6.1.0".
    static BString GetOSVersion();
    /// FFmpeg serves for the two frameworks named here; there are no others.
    static bool IsPluginAvailable(E_FRAMEWORK framework) { return framework == kQTKit || framework == kAVFoundation; }

    static BArrayString ReadExtensions(E_MEDIATYPE type);
    static BArrayString WriteExtensions(E_MEDIATYPE type);
};

inline bool IsQTKitAvailable() {
    return true;
}
inline bool IsAVFoundationAvailable() {
    return true;
}
inline bool IsQuickTimeAvailable() {
    return false;
}
inline bool IsDirectShowAvailable() {
    return false;
}
inline bool IsVideoForWindowsAvailable() {
    return false;
}
inline bool IsWindowsMediaFoundationAvailable() {
    return false;
}

/// Prints a line to standard error.
void showDebuggerMessage(const BString& text);
