#include "media/image/psd/qv_psd.h"

#include <cstdlib>

#include "media/image/psd/psd_format.h"

namespace {

constexpr uint32_t kPaletteLength = 768;
constexpr uint32_t kPlainMaskLength = 20;
constexpr int kExtraBlockHeaderLength = 12;
constexpr std::string_view kSectionDividerKey = "lsct";

/// Far beyond any canvas, and near enough that sums and differences of coordinates fit an int.
constexpr int kFarthestCoordinate = 1 << 29;

constexpr bool IsSoundRange(int from, int to) {
    return -kFarthestCoordinate <= from && from <= to && to <= kFarthestCoordinate;
}

}  // namespace

bool qvPSD::ReadFile() {
    return ReadHeader() && SkipImageResources() && ReadLayerSection();
}

bool qvPSD::ReadHeader() {
    if (fInput.Text(kPsdKeyLength) != kPsdFileSignature || fInput.U16() != kPsdVersion)
        return false;
    fInput.Skip(kPsdReservedBytes);
    fInput.U16();  // The channels of the composite.
    fHeight = fInput.S32();
    fWidth = fInput.S32();
    fDepth = fInput.U16();
    const int colorMode = fInput.U16();
    if ((colorMode != kPsdIndexedColor && colorMode != kPsdRgbColor) || !IsSoundRange(0, fWidth) ||
        !IsSoundRange(0, fHeight))
        return false;

    // Only the composite has a use for a palette.
    const uint32_t colorDataLength = fInput.U32();
    return (colorDataLength == 0 || colorDataLength == kPaletteLength) && fInput.Skip(colorDataLength);
}

bool qvPSD::SkipImageResources() {
    const int64_t end = fInput.BlockEnd();
    while (fInput.Position() < end) {
        if (fInput.Text(kPsdKeyLength) != kPsdBlockSignature)
            return false;
        fInput.U16();  // Its number.
        // The name with its length byte, and the data, are each padded to an even length.
        fInput.Skip(fInput.U8() | 1);
        const int64_t length = fInput.U32();
        fInput.Skip(length + length % 2);
    }
    return fInput.SkipTo(end);
}

bool qvPSD::ReadLayerSection() {
    const int64_t end = fInput.BlockEnd();
    if (fInput.Position() < end)
        fInput.U32();  // The length of the layers, which their records give again.
    const int count = fInput.Position() < end ? std::abs(fInput.S16()) : 0;

    for (int i = 0; i < count; ++i) {
        if (!ReadLayer(fLayers.emplace_back()))
            return false;
    }
    for (qvPSDLayer& layer : fLayers) {
        for (qvPSDLayer::Channel& channel : layer.channels) {
            channel.position = fInput.Position();
            if (!SkipChannelData(layer, channel))
                return false;
            channel.end = fInput.Position();
        }
    }
    return fInput.SkipTo(end);
}

bool qvPSD::ReadLayer(qvPSDLayer& layer) {
    QK_Rect& bounds = layer.bounds;
    for (int* edge : {&bounds.top, &bounds.left, &bounds.bottom, &bounds.right})
        *edge = fInput.S32();
    if (!IsSoundRange(bounds.left, bounds.right) || !IsSoundRange(bounds.top, bounds.bottom))
        return false;

    for (int left = fInput.U16(); left > 0 && !fInput.Failed(); --left) {
        qvPSDLayer::Channel& channel = layer.channels.emplace_back();
        channel.id = fInput.S16();
        channel.storedLength = fInput.U32();
    }
    if (fInput.Text(kPsdKeyLength) != kPsdBlockSignature)
        return false;
    layer.blendKey = fInput.Text(kPsdKeyLength);
    layer.opacity = fInput.U8();
    fInput.U8();  // Clipping.
    layer.flags = fInput.U8();
    fInput.U8();  // Filler.
    return ReadLayerExtras(layer);
}

bool qvPSD::ReadLayerExtras(qvPSDLayer& layer) {
    const int64_t end = fInput.BlockEnd();
    const uint32_t maskLength = fInput.U32();
    if (maskLength != 0 && maskLength != kPlainMaskLength)
        return false;
    fInput.Skip(maskLength);
    fInput.SkipTo(fInput.BlockEnd());  // The blending ranges.

    // With its length byte, the name fills a multiple of four bytes.
    const size_t nameLength = fInput.U8();
    layer.name = fInput.Text(nameLength | 3).substr(0, nameLength);

    while (fInput.Position() + kExtraBlockHeaderLength <= end && fInput.Text(kPsdKeyLength) == kPsdBlockSignature) {
        const std::string key = fInput.Text(kPsdKeyLength);
        const int64_t blockEnd = fInput.BlockEnd();
        if (key == kSectionDividerKey && blockEnd - fInput.Position() >= 4)
            layer.sectionDivider = fInput.S32();
        fInput.SkipTo(blockEnd);
    }
    return fInput.SkipTo(end);
}

bool qvPSD::SkipChannelData(const qvPSDLayer& layer, qvPSDLayer::Channel& channel) {
    // The size of the layer says nothing about that of a mask, or of deeper or zipped data.
    const int64_t storedEnd = channel.position + channel.storedLength;
    if (IsPsdMaskChannel(channel.id) || fDepth != kPsdDepth)
        return fInput.SkipTo(storedEnd);
    const int compression = channel.compression = fInput.U16();
    if (compression == kPsdRaw)
        return fInput.Skip(int64_t{layer.Width()} * layer.Height());
    if (compression != kPsdPackBits)
        return fInput.SkipTo(storedEnd);

    int64_t length = 0;
    for (int y = 0; y < layer.Height() && !fInput.Failed(); ++y)
        length += fInput.U16();
    return fInput.Skip(length);
}
