/*
 * Turns the stored movie settings into three dialog rows, and the rows the user leaves back into
 * settings. A row holds its answer as an index into the list it was filled from, so both
 * directions must go through the codecs and qualities in the same order.
 */
#include "gui/window/movie_options.h"

#include "base/text/app_strings.h"
#include "media/movie/quicktime_settings.h"

namespace {

using Option = FileDialog::Option;

// These index the vector that MovieOptionsFrom returns, so its order there must match.
enum Row { kFormatRow, kQualityRow, kAlphaRow };

const QuickTimeCodec& ChosenCodec(const std::vector<Option>& options) {
    return QuickTimeCodecs()[options[kFormatRow].choice];
}

void AddChoice(Option& option, const char* name, bool chosen) {
    // The size before the push is the index of the new entry: with two choices already there, a
    // chosen third gives 2.
    if (chosen)
        option.choice = static_cast<int>(option.choices.size());
    option.choices.push_back(name);
}

}  // namespace

std::vector<Option> MovieOptionsFrom(const QK_Message& prefs) {
    QuickTimeSettings settings;
    settings.ReadPrefs(prefs);
    // A stored codec that is not in the list would match no entry below, so the default one stands
    // in.
    if (!FindQuickTimeCodec(settings.codec))
        settings.codec = QuickTimeSettings().codec;

    Option format{.kind = Option::kChoice, .label = AppString("/Dialogs/QTKitExport/Format:=Format:")};
    for (const QuickTimeCodec& codec : QuickTimeCodecs())
        AddChoice(format, codec.name, codec.type == settings.codec);

    Option quality{.kind = Option::kChoice, .label = AppString("/Dialogs/QTKitExport/Quality:=Quality:")};
    for (const QuickTimeQuality& each : QuickTimeQualities())
        AddChoice(quality, AppString(each.name), each.level == settings.Quality().level);

    const Option alpha{.kind = Option::kCheckBox,
                       .label = AppString("/Dialogs/QTKitExport/Include Alpha Channel=Include Alpha Channel"),
                       .choice = settings.depth == QuickTimeSettings::kAlphaDepth,
                       .applies = [](const std::vector<Option>& all) { return ChosenCodec(all).canKeepAlpha; }};
    return {format, quality, alpha};
}

void StoreMovieOptions(const std::vector<Option>& options, QK_Message& prefs) {
    // The box can stay ticked after a change to a format without alpha: its choice is still 1, but
    // the depth stored is kOpaqueDepth.
    const bool keepsAlpha = ChosenCodec(options).canKeepAlpha && options[kAlphaRow].choice != 0;
    const QuickTimeSettings settings{
        .codec = ChosenCodec(options).type,
        .quality = QuickTimeQualities()[options[kQualityRow].choice].level,
        .depth = keepsAlpha ? QuickTimeSettings::kAlphaDepth : QuickTimeSettings::kOpaqueDepth};
    settings.WritePrefs(&prefs);
}
