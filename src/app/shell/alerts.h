#pragma once

#include <initializer_list>

#include "base/text/app_strings.h"
#include "engine/engine_host.h"

// The shell's alerts. They go by way of EngineHost, as the engine's own do. Texts are shown as given.

/// Up to three lines and three buttons. Returns the index of the button that was pressed.
int ShowAlert(EngineAlert::Kind kind, std::initializer_list<const char*> lines,
              std::initializer_list<const char*> buttons);
/// With an OK button.
void Warn(const char* headline, const char* text = nullptr, const char* extra = nullptr);
bool AskYesOrNo(const char* question, const char* text = nullptr, const char* extra = nullptr);
