#pragma once

#include <vector>

#include "platform/file_dialog.h"

class QK_Message;

// The format, quality and alpha rows of the dialog that saves a movie, and the preferences behind them.

std::vector<FileDialog::Option> MovieOptionsFrom(const QK_Message& prefs);
void StoreMovieOptions(const std::vector<FileDialog::Option>& options, QK_Message& prefs);
