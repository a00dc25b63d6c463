// A Photoshop file through our own reader: its layers' properties, and the pixels of the first few.

#include "fuzz/support/fuzz_input.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/psd/qk_psd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int kLayersDecoded = 4;
    QK_PsdReader reader;
    if (reader.Open(InputFile("input.psd", data, size).c_str()) != 0)
        return 0;
    reader.DocBounds();
    for (int layer = 0; layer < reader.NumLayers(); ++layer) {
        reader.LayerBounds(layer);
        reader.LayerName(layer);
        reader.LayerBlendMode(layer);
        if (layer < kLayersDecoded) {
            QK_BaseImage image;
            if (reader.ReadLayer(layer, &image) == 0)
                FUZZ_CHECK(image.IsValid());
        }
    }
    return 0;
}
