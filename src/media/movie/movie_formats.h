#pragma once

#include "base/text/qk_string_list.h"
#include "media/movie/frame_side_check.h"

// The ways in which a movie can be written: the presets of the media plug-ins, and the program's own format.

inline constexpr char kQuickTimeMovieFormat[] = "QuickTime Movie";
/// Older settings and scripts still ask for this format; the plug-ins' preset below writes it, frames flipped as for
/// every preset.
inline constexpr char kAviMovieFormat[] = "AVI Movie";
inline constexpr char kAviMoviePreset[] = "AVI Movie (Uncompressed)";

/// Loads the media plug-ins that came with the program. Call it at start-up, before other threads run; until then
/// there are no presets.
void QK_InitMediaPlugins();
/// For a program whose job may never need them: the plug-ins load when they are first asked for (by
/// `QK_IsMediaPluginsAvailable`, which every road to them takes first, or `QK_LoadMediaPluginsIfAsked`). Loading
/// changes the working folder for a moment, so the program asks on its own thread before it starts others that might.
void QK_InitMediaPluginsWhenAsked();
/// Loads the plug-ins now if `QK_InitMediaPluginsWhenAsked` left them for later; otherwise nothing.
void QK_LoadMediaPluginsIfAsked();
bool QK_IsMediaPluginsAvailable();

/// Appends the names of the presets that are not hidden. False when there are no presets, or the list stays empty.
bool QK_GetWritablePresetNames(QK_StringList* list);
/// Without a point; empty for an unknown preset.
QK_String QK_GetPresetExtension(const char* name);
/// False, with both 0, unless the preset has a frame size of its own.
bool QK_GetPresetResolution(const char* name, unsigned* width, unsigned* height);

/// The longest side of a frame that an encoder (FFmpeg's name) takes, where it has a limit of its own below what the
/// program renders; 0 for none. Where the encoder stores an odd side one larger, the limit allows for that.
int QK_GetEncoderLongestSide(const char* encoder);
/// The longest side of a frame that a movie of the encoder in the container (FFmpeg's names) takes: the encoder's
/// limit, or the container's where that is smaller; 0 for none.
int QK_GetMovieLongestSide(const char* encoder, const char* container);
/// What a movie of the encoder in the container, its frames stored in `pixels` (FFmpeg's names), takes: where the
/// pixels share their colours across two columns or rows and the encoder cannot store an odd side, an odd side is
/// stored one larger, so that an odd limit of `QK_GetMovieLongestSide` holds one pixel less on that side.
FrameSideLimits QK_GetMovieSideLimits(const char* encoder, const char* container, const char* pixels);
/// What the preset takes, where its encoder or its container has a limit; no limit for a preset that scales every
/// frame to a size of its own.
FrameSideLimits QK_GetPresetSideLimits(const char* name);

/// Adds "QuickTime Movie", unless the list has it.
bool QK_GetWritableMovieNames(QK_StringList* list);
