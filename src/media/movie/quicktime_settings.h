#pragma once

#include <cstdint>
#include <functional>
#include <span>

class QK_Message;

constexpr int32_t FourCharCode(const char (&code)[5]) {
    return code[0] << 24 | code[1] << 16 | code[2] << 8 | code[3];
}

/// A codec that "QuickTime Movie" can be written with.
struct QuickTimeCodec {
    const char* name;
    int32_t type;
    bool canKeepAlpha;
    const char* encoder;  ///< FFmpeg's name for it.
};

/// Sorted by name.
std::span<const QuickTimeCodec> QuickTimeCodecs();
/// Null when it is not offered.
const QuickTimeCodec* FindQuickTimeCodec(int32_t type);

struct QuickTimeQuality {
    int level;         ///< As the preferences and QK_MovieWriter have it.
    int number;        ///< On a scale of 0 to 1023.
    const char* name;  ///< For AppString.
};

/// The highest first.
std::span<const QuickTimeQuality> QuickTimeQualities();

/// What the export panel lets the user choose for "QuickTime Movie".
struct QuickTimeSettings {
    static constexpr int kOpaqueDepth = 24;
    static constexpr int kAlphaDepth = 32;

    int32_t codec = FourCharCode("avc1");
    int quality = 3;  ///< A QuickTimeQuality's level; any other value is the maximum.
    int depth = kOpaqueDepth;

    const QuickTimeQuality& Quality() const;
    /// The depth asks for alpha, and the codec can keep it.
    bool KeepsAlpha() const;

    /// Takes those of "qtCodec", "qtDepth" and "qtQuality" that are there.
    void ReadPrefs(const QK_Message& preferences);
    void WritePrefs(QK_Message* preferences) const;
};

/// What writing a "QuickTime Movie" needs of the application. Both are called on the main thread, and may be empty.
struct QuickTimeHost {
    std::function<const QK_Message*()> preferences;
    /// Runs the compression settings dialog, which stores the choices; true when the user confirmed.
    std::function<bool()> chooseCompression;
};

/// The application fills this in at start-up.
QuickTimeHost& TheQuickTimeHost();
