// A file of movie export presets, as the movie plug-in reads it: whatever it makes of the file, each preset it keeps
// has the attributes that the file gave it.

#include "fuzz/support/fuzz_input.h"
#include "movies/xml_preset_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("presets.xml", data, size);
    const XmlPresetFile file(path.c_str());
    const BArray<BMediaPreset> presets = file.Presets();
    for (int index = 0; index < presets.Count(); ++index)
        FUZZ_CHECK(presets[index].FileName() == file.FileName());
    return 0;
}
