#pragma once

/// Writes the engine's settings and the user's preferences to the settings file now, through its safe replacement. A
/// setting that the user chose deliberately is kept this way at the choice, since a crash leaves no moment to write it
/// at the end of the run. A failure is reported once, as every write of the file is.
void KeepSettingsNow();

struct SettingsFileNow;

/// The same, over the settings file as `onDisk` holds it, read just before for a change that starts from it.
void KeepSettingsNow(const SettingsFileNow& onDisk);
