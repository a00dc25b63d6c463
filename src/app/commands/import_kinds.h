#pragma once

#include "base/text/qk_string_list.h"

class QK_Message;
class QK_Path;
enum PSDImportMethod : int;

// Patterns for file dialogs.
inline constexpr const char* kMoviePatterns = "*.mov;*.qt;*.avi;*.mp4;*.m4v;*.mpg;*.mpeg";
inline constexpr const char* kSoundPatterns =
    "*.wav;*.aif;*.aiff;*.au;*.snd;*.mp3;*.m4a;*.mid;*.midi;*.m4p;*.m4b;*.ogg;*.flac";
inline constexpr const char* kFigurePatterns = "*.obj;*.zl3;*.zlz";
QK_String ImportableFilePatterns();
QK_String SnapshotableFilePatterns();

/// The message that imports this kind of file, or that makes snapshots of it; 0 for a file of no known kind.
int ImportCodeFor(const QK_Path& file, bool snapshot);
/// The one file under "path", or the several that a file dialog gave.
QK_StringList PathsIn(const QK_Message& message);

/// What to do with layered pictures for the rest of the present import. Between imports the user is asked.
extern PSDImportMethod gLayeredImageChoice;
void ForgetLayeredImageChoice();
