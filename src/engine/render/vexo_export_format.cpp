/*
 * Converts export formats to a line of text and back, and answers how a format is shown, which
 * file extension it takes and which entry of a list matches. A type and a name identify a format;
 * the constructor that takes them derives the display name from the table of translatable texts.
 * ToString and FromString must agree on the words before the bar. IsEqual parses its argument with
 * FromString, so a change to the text form reaches comparisons too.
 */
#include "engine/render/vexo_export_format.h"

#include <algorithm>

#include "base/text/app_strings.h"
#include "media/movie/movie_formats.h"

namespace {

constexpr const char* kFlashName = "Flash (SWF)";

/// A format is found here by its default text.
constexpr std::string_view kDisplayNames[] = {
    "/Media/Preset/AppleM4VH264AAC=Apple M4V (H.264-AAC)",
    "/Media/Preset/AppleM4VJPEGAAC=Apple M4V (JPEG-AAC)",
    "/Media/Preset/MP4H264AAC=MP4 (H.264-AAC)",
    "/Media/Preset/MP4JPGAAC=MP4 (JPEG-AAC)",
    "/Media/Preset/MP4H264MP3=MP4 (H.264-MP3)",
    "/Media/Preset/QuickTimeH264AAC=QuickTime (H.264-AAC)",
    "/Media/Preset/QuickTimeH264PCM=QuickTime (H.264-PCM)",
    "/Media/Preset/QuickTimeJPEGAAC=QuickTime (JPEG-AAC)",
    "/Media/Preset/QuickTimeProRes422AAC=QuickTime (ProRes 422-AAC)",
    "/Media/Preset/QuickTimeProRes4444AAC=QuickTime (ProRes 4444-AAC)",
    "/Media/Preset/QuickTimeProRes4444ALAC=QuickTime (ProRes 4444-ALAC)",
    "/Media/Preset/QuickTimePNGAAC=QuickTime (PNG-AAC)",
    "/Media/Preset/iPhoneMovie480x320=iPhone Movie (480x320)",
    "/Media/Preset/iPhone4Movie960x640=iPhone 4 Movie (960x640)",
    "/Media/Preset/iPhone5Movie1136x640=iPhone 5 Movie (1136x640)",
    "/Media/Preset/iPadMovie1024x768=iPad Movie (1024x768)",
    "/Media/Preset/iPadHDMovie1280x1024=iPad HD Movie (1280x1024)",
    "/Media/Preset/AVIMovieDV729x480=AVI Movie (DV) (720x480)",
    "/Media/Preset/AVIMovieUncompressed=AVI Movie (Uncompressed)",
    "/Media/Preset/WMVMovieMediumQuality=WMV Movie (Medium Quality)",
    "/Media/Preset/WMVMovieHighQuality=WMV Movie (High Quality)",
    "/Media/Format/QuickTimeMovie=QuickTime Movie",
    "/Media/Format/AVIMovie=AVI Movie",
    "/Media/Format/Flash=Flash (SWF)",
};

// Compares what follows an entry's '=', but hands AppString the whole entry: "mov" becomes
// "QuickTime Movie", which finds "/Media/Format/QuickTimeMovie=QuickTime Movie".
const char* DisplayNameOf(const QK_String& name) {
    const std::string_view fullName = name == "mov" ? "QuickTime Movie" : name == "avi" ? "AVI Movie" : name.View();
    for (const std::string_view entry : kDisplayNames) {
        if (entry.substr(entry.find('=') + 1) == fullName)
            return AppString(entry.data());
    }
    // A name outside the table is shown as it stands. The pointer is into the caller's string,
    // which must outlive it.
    return name;
}

}  // namespace

// fDisplayName is made from fName, so fName must stay declared before it in the class: members are
// initialised in that order. Image names skip the table.
VexoExportFormat::VexoExportFormat(VexoExportFormatType type, const char* name, int messageId)
    : fType(type),
      fName(name),
      fDisplayName(type == kExportFormatImage ? name : DisplayNameOf(fName)),
      fMessageId(messageId) {}

QK_String VexoExportFormat::ToString(const VexoExportFormat& format) {
    const QK_String name = format.fName.IsEmpty() ? QK_String() : "|" + format.fName;
    switch (format.fType) {
        case kExportFormatImage: return "Image" + name;
        case kExportFormatMovie:
        case kExportFormatFlash: return "Movie" + name;
        case kExportFormatPreset: return "Preset" + name;
        default: return {};
    }
}

// Restores type and name only; the display name stays empty and the message id 0. Text that begins
// with none of the words gives kExportFormatNone.
VexoExportFormat VexoExportFormat::FromString(const char* text) {
    constexpr std::pair<const char*, VexoExportFormatType> kKinds[] = {
        {"Image", kExportFormatImage}, {"Movie", kExportFormatMovie}, {"Preset", kExportFormatPreset}};
    const QK_String whole = text;
    VexoExportFormat format;
    for (const auto& [word, type] : kKinds) {
        if (whole.BeginsWith(word)) {
            format.fName = whole.RightAfterFirst('|');
            // Flash is stored under the word "Movie", so the name decides: "Movie|Flash (SWF)"
            // becomes kExportFormatFlash, while "Movie|mov" stays a movie.
            format.fType = format.fName == kFlashName ? kExportFormatFlash : type;
        }
    }
    return format;
}

QK_String VexoExportFormat::Extension() const {
    QK_String name = fName;
    switch (fType) {
        case kExportFormatImage:
            // Image names match in any case: "JPEG" is lowered, then gives "jpg". Movie names are
            // compared unlowered.
            name.ToLower();
            if (name == "jpeg" || name == "targa")
                return name == "jpeg" ? "jpg" : "tga";
            return name == "jpg" || name == "png" || name == "bmp" || name == "psd" ? name : QK_String();
        case kExportFormatMovie:
            if (name == "mov" || name == kQuickTimeMovieFormat)
                return "mov";
            return name == "avi" || name == "AVI Movie" ? "avi" : "";
        case kExportFormatPreset: return QK_GetPresetExtension(name);
        case kExportFormatFlash: return "swf";
        default: return {};
    }
}

// Text of no known kind equals nothing, not even a default format, whose type is kExportFormatNone
// too.
bool VexoExportFormat::IsEqual(const char* text) const {
    const VexoExportFormat other = FromString(text);
    return other.fType != kExportFormatNone && other.fType == fType && other.fName == fName;
}

const VexoExportFormat* VexoExportFormatList::GetByName(const char* name) const {
    const auto found =
        std::ranges::find_if(*this, [name](const auto& format) { return QK_String(name) == format.Name(); });
    // Points into the list, so adding or removing formats can leave it dangling.
    return name && found != end() ? &*found : nullptr;
}

// The first match wins; asking for 0 finds the first format without a menu command.
const VexoExportFormat* VexoExportFormatList::GetByMessage(int messageId) const {
    const auto found = std::ranges::find(*this, messageId, &VexoExportFormat::MessageId);
    return found != end() ? &*found : nullptr;
}
