/*
 * Decides whether a layer can be decoded, and decodes it channel by channel into 32-bit pixels.
 * CanDecode judges from what the parser's walk recorded, without reading the file; ReadLayerData
 * then seeks to each channel and lets ReadChannel store its values in the one component that
 * ComponentOf picks. ReadLayerData needs a layer that CanDecode has accepted, because it uses that
 * component without a check for null.
 */
#include <algorithm>

#include "gfx/image/qk_image.h"
#include "media/image/image_limits.h"
#include "media/image/psd/pack_bits.h"
#include "media/image/psd/psd_format.h"
#include "media/image/psd/qv_psd.h"

namespace {

/// Some writers number the transparency after the colours.
constexpr int kFourthChannelId = 3;

using Component = uint8_t Pixel32::*;

/// Null for a channel that is not part of our pixels.
Component ComponentOf(int id) {
    if (id == kFourthChannelId)
        return &Pixel32::a;
    const auto channel = std::ranges::find(kPsdChannels, id, &PsdChannel::id);
    return channel == std::end(kPsdChannels) ? nullptr : channel->component;
}

bool ReadChannel(PsdInput& input, const QK_image& image, Component component) {
    const int compression = input.U16();
    if (compression != kPsdRaw && compression != kPsdPackBits)
        return false;
    std::vector<uint16_t> packedLengths(compression == kPsdPackBits ? image.height : 0);
    for (uint16_t& length : packedLengths)
        length = input.U16();

    std::vector<uint8_t> packed;
    std::vector<uint8_t> values(image.width);
    for (int y = 0; y < image.height; ++y) {
        if (compression == kPsdPackBits)
            packed.resize(packedLengths[y]);
        // Rows stored before a failure stay in the image.
        if (!(compression == kPsdRaw ? input.Read(values) : input.Read(packed) && UnpackBits(packed, values)))
            return false;
        Pixel32* row = image.Row32(y);
        for (int x = 0; x < image.width; ++x)
            row[x].*component = values[x];
    }
    return true;
}

}  // namespace

bool qvPSD::CanDecode(const qvPSDLayer& layer) const {
    if (fDepth != kPsdDepth || !IsLoadableSize(layer.Width(), layer.Height()) ||
        layer.channels.size() > std::size(kPsdChannels))
        return false;
    const size_t pixels = static_cast<size_t>(layer.Width()) * layer.Height();
    return std::ranges::all_of(layer.channels, [&](const qvPSDLayer::Channel& channel) {
        // Even at the best ratio of PackBits the stored bytes must be able to give every pixel, so
        // a layer that claims a huge size with little data is refused before ReadLayer makes an
        // image for it.
        const bool couldHoldPixels = (channel.end - channel.position) * kPackBitsBestRatio >= pixels;
        const bool isDecoded = channel.compression == kPsdRaw || channel.compression == kPsdPackBits;
        return IsPsdMaskChannel(channel.id) || (ComponentOf(channel.id) && isDecoded && couldHoldPixels);
    });
}

bool qvPSD::ReadLayerData(const qvPSDLayer& layer, const QK_image& image) {
    // A component without a channel keeps its value from here: opaque, with colours of zero.
    for (int y = 0; y < image.height; ++y)
        std::fill_n(image.Row32(y), image.width, Pixel32{255, 0, 0, 0});
    for (const qvPSDLayer::Channel& channel : layer.channels) {
        if (IsPsdMaskChannel(channel.id))
            continue;
        fInput.Seek(channel.position);
        if (!ReadChannel(fInput, image, ComponentOf(channel.id)))
            return false;
    }
    return true;
}
