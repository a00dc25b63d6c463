#include "gui/window/movie_options.h"

#include <algorithm>

#include "base/message/qk_message.h"
#include "base/text/app_strings.h"

namespace {

constexpr int CodeOf(const char (&letters)[5]) {
    return letters[0] << 24 | letters[1] << 16 | letters[2] << 8 | letters[3];
}

struct Codec {
    const char* name;
    int code;
    bool hasAlpha;
};

constexpr Codec kCodecs[] = {
    {"Animation", CodeOf("rle "), true}, {"H.264", CodeOf("avc1"), false}, {"JPEG", CodeOf("jpeg"), false},
    {"MPEG-4", CodeOf("mp4v"), false},   {"PNG", CodeOf("png "), true},
};
constexpr int kUsualCodec = 1;

/// The best first, where the preference counts from the worst.
constexpr const char* kQualities[] = {"/Dialogs/QTKitExport/Maximum=Maximum", "/Dialogs/QTKitExport/High=High",
                                      "/Dialogs/QTKitExport/Normal=Normal", "/Dialogs/QTKitExport/Low=Low",
                                      "/Dialogs/QTKitExport/Minimum=Minimum"};
constexpr int kBestQuality = 4;
constexpr int kUsualQuality = 3;

enum Row { kFormatRow, kQualityRow, kAlphaRow };

bool ChosenCodecHasAlpha(const std::vector<FileDialog::Option>& options) {
    return kCodecs[options[kFormatRow].choice].hasAlpha;
}

}  // namespace

std::vector<FileDialog::Option> MovieOptionsFrom(const QK_Message& prefs) {
    using Option = FileDialog::Option;
    Option format{.kind = Option::kChoice, .label = AppString("/Dialogs/QTKitExport/Format:=Format:")};
    for (const Codec& codec : kCodecs)
        format.choices.push_back(codec.name);
    const Codec* stored = std::ranges::find(kCodecs, prefs.GetInt("qtCodec"), &Codec::code);
    format.choice = stored != std::end(kCodecs) ? static_cast<int>(stored - kCodecs) : kUsualCodec;

    Option quality{.kind = Option::kChoice, .label = AppString("/Dialogs/QTKitExport/Quality:=Quality:")};
    for (const char* name : kQualities)
        quality.choices.push_back(AppString(name));
    const int level = prefs.GetOr("qtQuality", kUsualQuality);
    quality.choice = level >= 0 && level <= kBestQuality ? kBestQuality - level : 0;

    const Option alpha{.kind = Option::kCheckBox,
                       .label = AppString("/Dialogs/QTKitExport/Include Alpha Channel=Include Alpha Channel"),
                       .choice = prefs.GetInt("qtDepth") == 32,
                       .applies = ChosenCodecHasAlpha};
    return {format, quality, alpha};
}

void StoreMovieOptions(const std::vector<FileDialog::Option>& options, QK_Message& prefs) {
    prefs.Set("qtCodec", kCodecs[options[kFormatRow].choice].code);
    prefs.Set("qtDepth", ChosenCodecHasAlpha(options) && options[kAlphaRow].choice ? 32 : 24);
    prefs.Set("qtQuality", kBestQuality - options[kQualityRow].choice);
}
