#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class VexoDoc;

/// Mixes the frames' sound into a new temporary WAV file, of 16 bits at 44100 Hz. Returns its path, which is good until
/// the thread's next call; empty when nothing was written.
const char* QK_MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame);

/// The frames' sound, mixed as ExportSoundtrack mixes it: interleaved stereo samples at `sampleRate`; empty when there
/// is nothing to hear, and none when there is no memory for it, as for a sound whose file claims a rate of a few
/// samples a second and so lasts for days. Reads the document, so only on the thread that owns it.
std::optional<std::vector<float>> MixSoundtrack(VexoDoc& doc, int firstFrame, int lastFrame, int sampleRate);

/// How many frames of sound at `sampleRate` the frames last, as ExportSoundtrack and MixSoundtrack count them.
int64_t SoundtrackLength(const VexoDoc& doc, int firstFrame, int lastFrame, int sampleRate);

/// Writes mixed samples as ExportSoundtrack writes its mix, in a libsndfile `format`; from any thread. False when
/// there are none or the file could not be written.
bool WriteSoundtrack(const char* path, std::span<const float> samples, int format, int sampleRate);

/// After a soundtrack of this thread could not be written, why, as an `errno` where the system said (a full disk); 0
/// otherwise.
int SoundtrackWriteErrorNumber();
