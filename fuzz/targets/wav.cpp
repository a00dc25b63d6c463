// A sound file, as a WAV, read whole as floats and as 16-bit samples.

#include "fuzz/support/fuzz_input.h"
#include "media/audio/qk_audio_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.wav", data, size);
    QK_AudioReader floats(path.c_str());
    if (floats.Read())
        FUZZ_CHECK(floats.NumChannels() > 0 && floats.NumSamples() >= 0);
    QK_AudioReader shorts(path.c_str());
    if (shorts.ReadShort())
        FUZZ_CHECK(shorts.NumChannels() > 0 && shorts.NumSamples() >= 0);
    return 0;
}
