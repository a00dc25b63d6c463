#pragma once

/// Writes at `targetPath` a silent QuickTime movie with the whole first sound track of another file added,
/// uncompressed. The frames are copied as they are. On failure a file already at the target stays as it was, and
/// `errorNumber` is set to the `errno` of a write that failed, or 0.
[[nodiscard]] bool AddSoundToMovie(const char* silentMoviePath, const char* soundPath, const char* targetPath,
                                   int* errorNumber);
