/*
 * Puts an index-based interface over qvPSD, which parses the file in Open and decodes pixels only
 * when ReadLayer asks. The fFile pointer is the whole state: after Open it is set only if parsing
 * succeeded, and Layer checks both it and the index on behalf of the layer queries. The pointers
 * that Layer and LayerName hand out belong to the parser, so they end with Close or the next Open.
 */
#include "media/image/psd/qk_psd_reader.h"

#include <algorithm>

#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/psd/psd_format.h"
#include "media/image/psd/qv_psd.h"

QK_PsdReader::QK_PsdReader() = default;
QK_PsdReader::~QK_PsdReader() = default;

int QK_PsdReader::Open(const char* path) {
    fFile = std::make_unique<qvPSD>(path);
    if (fFile->ReadFile())
        return kResultOk;
    Close();
    return kResultReadFailed;
}

void QK_PsdReader::Close() {
    fFile.reset();
}

QK_Rect QK_PsdReader::DocBounds() const {
    return fFile ? QK_Rect(0, 0, fFile->Width(), fFile->Height()) : QK_Rect();
}

int QK_PsdReader::NumLayers() const {
    return fFile ? static_cast<int>(fFile->Layers().size()) : 0;
}

int QK_PsdReader::Depth() const {
    return fFile ? fFile->Depth() : 0;
}

const qvPSDLayer* QK_PsdReader::Layer(int index) const {
    return index >= 0 && index < NumLayers() ? &fFile->Layers()[index] : nullptr;
}

QK_Rect QK_PsdReader::LayerBounds(int index) const {
    return Layer(index) ? Layer(index)->bounds : QK_Rect();
}

const char* QK_PsdReader::LayerName(int index) const {
    return Layer(index) ? Layer(index)->name.c_str() : nullptr;
}

int QK_PsdReader::LayerFlags(int index) const {
    return Layer(index) ? Layer(index)->flags : 0;
}

int QK_PsdReader::LayerSectionDividerFlag(int index) const {
    return Layer(index) ? Layer(index)->sectionDivider : kNoDivider;
}

bool QK_PsdReader::LayerHasMask(int index) const {
    return Layer(index) && std::ranges::any_of(Layer(index)->channels, IsPsdMaskChannel, &qvPSDLayer::Channel::id);
}

int QK_PsdReader::LayerOpacity(int index) const {
    // Maps 0 to 255 onto 0 to 256, rounding down: 255 gives 256, and 128 gives 32768 / 255 = 128.
    return Layer(index) ? Layer(index)->opacity * 256 / 255 : 0;
}

const char* QK_PsdReader::LayerBlendMode(int index) const {
    return Layer(index) ? Layer(index)->blendKey.c_str() : nullptr;
}

bool QK_PsdReader::CanReadLayer(int index) const {
    return Layer(index) && fFile->CanDecode(*Layer(index));
}

int QK_PsdReader::ReadLayer(int index, QK_BaseImage* image) {
    const qvPSDLayer* layer = Layer(index);
    if (!layer)
        return kResultNoSuchLayer;
    // The order matters: CanDecode refuses a layer before the caller's image is touched, and
    // Initialize makes the pixels that ReadLayerData fills. If that decoding fails, the image may
    // hold part of the layer.
    if (!fFile->CanDecode(*layer) || image->Initialize(layer->Width(), layer->Height(), 32) != kResultOk ||
        !fFile->ReadLayerData(*layer, *image->Image()))
        return kResultReadFailed;
    if (layer->opacity < 255)
        QK_ImageOps::RescaleAlpha(*image, 0, 255, LayerOpacity(index));
    return kResultOk;
}
