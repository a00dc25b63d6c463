#pragma once

/// Gives a silent QuickTime movie the whole first sound track of another file, uncompressed. The frames are copied as
/// they are. On failure the movie stays as it was.
[[nodiscard]] bool AddSoundToMovie(const char* moviePath, const char* soundPath);
