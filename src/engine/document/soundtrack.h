#pragma once

class VexoDoc;

/// Mixes the frames' sound into a new temporary WAV file, of 16 bits at 44100 Hz. Returns its path, which is good until
/// the thread's next call; empty when nothing was written.
const char* QK_MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame);
