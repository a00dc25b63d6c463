#pragma once

/// Converts a WAV file to AAC sound in an MPEG-4 file. On failure a file already at `mp4Path` stays as it was.
bool QK_ConvertWAVToMP4Audio(const char* wavPath, const char* mp4Path);
