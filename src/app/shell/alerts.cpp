/*
 * Packs texts and buttons into an EngineAlert and passes it to the current EngineHost; Warn and
 * AskYesOrNo are short forms of ShowAlert.
 */
#include "app/shell/alerts.h"

#include <algorithm>

int ShowAlert(EngineAlert::Kind kind, std::initializer_list<const char*> lines,
              std::initializer_list<const char*> buttons) {
    EngineAlert alert{.fKind = kind};
    // Entries beyond the size of the array are dropped, and unfilled ones keep their defaults.
    std::copy_n(lines.begin(), std::min(lines.size(), std::size(alert.fLines)), alert.fLines);
    std::copy_n(buttons.begin(), std::min(buttons.size(), std::size(alert.fButtons)), alert.fButtons);
    return EngineHost::Current().Alert(alert);
}

void Warn(const char* headline, const char* text, const char* extra) {
    ShowAlert(EngineAlert::Kind::Warning, {headline, text, extra}, {AppString("/Strings/OK=OK")});
}

bool AskYesOrNo(const char* question, const char* text, const char* extra) {
    // Yes is button 0, so any other result counts as no.
    return ShowAlert(EngineAlert::Kind::Question, {question, text, extra},
                     {AppString("/Strings/Yes=Yes"), AppString("/Strings/No=No")}) == 0;
}
