/*
 * Keeps the tables of codecs and quality levels on offer, and the settings that choose from them.
 * The settings hold raw values from the preferences or the caller, which are checked against the
 * tables when used rather than when read.
 */
#include "media/movie/quicktime_settings.h"

#include <algorithm>

#include "base/message/qk_message.h"

namespace {

// The writer's `EncodingFor` picks the pixel format and rate control by type and `canKeepAlpha`,
// so a codec added here must suit its branches.
constexpr QuickTimeCodec kCodecs[] = {
    {"Animation", FourCharCode("rle "), true, "qtrle"}, {"H.264", FourCharCode("avc1"), false, "libx264"},
    {"JPEG", FourCharCode("jpeg"), false, "mjpeg"},     {"MPEG-4", FourCharCode("mp4v"), false, "mpeg4"},
    {"PNG", FourCharCode("png "), true, "png"},
};

// The maximum must stay first, as `Quality()` falls back on the first entry. The levels also index
// the writer's tables of five values, so they must stay within 0 to 4.
constexpr QuickTimeQuality kQualities[] = {
    {4, 1023, "/Dialogs/QTKitExport/Maximum=Maximum"}, {3, 768, "/Dialogs/QTKitExport/High=High"},
    {2, 512, "/Dialogs/QTKitExport/Normal=Normal"},    {1, 256, "/Dialogs/QTKitExport/Low=Low"},
    {0, 0, "/Dialogs/QTKitExport/Minimum=Minimum"},
};

constexpr char kCodecKey[] = "qtCodec";
constexpr char kDepthKey[] = "qtDepth";
constexpr char kQualityKey[] = "qtQuality";

}  // namespace

std::span<const QuickTimeCodec> QuickTimeCodecs() {
    return kCodecs;
}

const QuickTimeCodec* FindQuickTimeCodec(int32_t type) {
    const auto* found = std::ranges::find(kCodecs, type, &QuickTimeCodec::type);
    return found != std::end(kCodecs) ? found : nullptr;
}

std::span<const QuickTimeQuality> QuickTimeQualities() {
    return kQualities;
}

const QuickTimeQuality& QuickTimeSettings::Quality() const {
    const auto* found = std::ranges::find(kQualities, quality, &QuickTimeQuality::level);
    return found != std::end(kQualities) ? *found : kQualities[0];
}

bool QuickTimeSettings::KeepsAlpha() const {
    const QuickTimeCodec* found = FindQuickTimeCodec(codec);
    return depth == kAlphaDepth && found && found->canKeepAlpha;
}

void QuickTimeSettings::ReadPrefs(const QK_Message& preferences) {
    preferences.Get(kCodecKey, &codec);
    preferences.Get(kDepthKey, &depth);
    preferences.Get(kQualityKey, &quality);
}

void QuickTimeSettings::WritePrefs(QK_Message* preferences) const {
    preferences->Set(kCodecKey, codec);
    // Stores the depth that takes effect: 32 with H.264, which cannot keep alpha, is written as
    // 24. Likewise an unknown quality is written as level 4.
    preferences->Set(kDepthKey, KeepsAlpha() ? kAlphaDepth : kOpaqueDepth);
    preferences->Set(kQualityKey, Quality().level);
}

QuickTimeHost& TheQuickTimeHost() {
    static QuickTimeHost host;
    return host;
}
