#include "media/image/library/free_image_decoder.h"

#include <span>
#include <string_view>
#include <vector>

#include "base/util/scope_guard.h"
#include "media/image/codecs/colour_profile.h"
#include "media/image/codecs/ink_conversion.h"
#include "media/image/library/free_image_decoder_protocol.h"
#include "media/image/library/ov_memory_bitmap.h"
#include "portable/pico/pico_helper.h"

// Where the build put the decoder, for programs elsewhere in the build tree.
#ifndef PANELVIA_IMAGE_DECODER
#define PANELVIA_IMAGE_DECODER ""
#endif

namespace {

/// A decoder that is stuck without using the processor is ended after this many times its allowance.
constexpr unsigned kPatienceWithWaiting = 6;

/// What follows the rows.
struct ReceivedProfile {
    std::vector<uint8_t> profile;  ///< Empty for none, and where it does not come whole.
    std::vector<uint8_t> inks;     ///< Four bytes a pixel, where the profile is one of inks.
};

ReceivedProfile ReceiveProfile(int socket, pico_deadline deadline, size_t pixels) {
    DecodedProfile header{};
    if (!pico_helper_receive(socket, &header, sizeof header, deadline) || header.size == 0 ||
        header.size > kLongestDecodedProfile)
        return {};
    ReceivedProfile received{std::vector<uint8_t>(header.size), {}};
    if (!pico_helper_receive(socket, received.profile.data(), received.profile.size(), deadline))
        return {};
    if (header.inks != 0) {
        received.inks.resize(pixels * 4);
        if (!pico_helper_receive(socket, received.inks.data(), received.inks.size(), deadline))
            return {};
    }
    return received;
}

/// Gives the rows, of blue, green, red and alpha bytes, the colours of their inks through the profile.
void ApplyInkProfile(OvIMemoryBitmap32& image, const ReceivedProfile& received) {
    InkConversion conversion(received.profile, false);
    std::vector<Pixel32> row(image.Width());
    for (unsigned y = 0; y < image.Height(); ++y) {
        uint8_t* bytes = image.RawData() + size_t{image.RowBytes()} * y;
        conversion.Convert(received.inks.data() + size_t{y} * row.size() * 4, row);
        for (size_t x = 0; x < row.size(); ++x) {
            bytes[4 * x] = row[x].b;
            bytes[4 * x + 1] = row[x].g;
            bytes[4 * x + 2] = row[x].r;
        }
    }
}

/// Brings the rows, of blue, green, red and alpha bytes, into sRGB from the profile. A grey profile goes with a grey
/// picture, whose three colours are alike.
void ApplyProfile(OvIMemoryBitmap32& image, std::span<const uint8_t> profile) {
    const ProfileConversion conversion(profile, IsGreyProfile(profile));
    std::vector<Pixel32> row(image.Width());
    for (unsigned y = 0; y < image.Height(); ++y) {
        uint8_t* bytes = image.RawData() + size_t{image.RowBytes()} * y;
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = {bytes[4 * x + 3], bytes[4 * x + 2], bytes[4 * x + 1], bytes[4 * x]};
        conversion.Convert(row);
        for (size_t x = 0; x < row.size(); ++x) {
            bytes[4 * x] = row[x].b;
            bytes[4 * x + 1] = row[x].g;
            bytes[4 * x + 2] = row[x].r;
        }
    }
}

}  // namespace

std::unique_ptr<OvImage> ReceiveDecodedImage(int socket, pico_deadline deadline, DecoderEnding* ending) {
    DecodedSize size{};
    *ending = DecoderEnding::kNoAnswer;
    if (!pico_helper_receive(socket, &size, sizeof size, deadline))
        return nullptr;
    if (size.width == 0 && size.height == 0) {
        *ending = DecoderEnding::kUndecodable;
        return nullptr;
    }
    // Filled as the rows arrive, so that a decoder that claims a huge picture and then ends has cost little.
    auto image = OvIMemoryBitmap32::Create(size.width, size.height, false);
    if (!image || !pico_helper_receive(socket, image->RawData(), size_t{image->RowBytes()} * size.height, deadline))
        return nullptr;
    *ending = DecoderEnding::kDecoded;
    const ReceivedProfile received = ReceiveProfile(socket, deadline, size_t{size.width} * size.height);
    if (!received.inks.empty())
        ApplyInkProfile(*image, received);
    else if (!received.profile.empty())
        ApplyProfile(*image, received.profile);
    return image;
}

std::string FreeImageDecoder() {
    return pico_helper_find(kFreeImageDecoderName, PANELVIA_IMAGE_DECODER);
}

std::unique_ptr<OvImage> DecodeInFreeImageDecoder(const std::string& program, const char* path, int format,
                                                  unsigned processorSeconds, DecoderEnding* ending) {
    DecoderEnding unused;
    ending = ending ? ending : &unused;
    *ending = DecoderEnding::kNotStarted;
    const std::string_view pathText = path ? path : "";
    if (pathText.size() > kLongestDecoderPath)
        return nullptr;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(processorSeconds) * kPatienceWithWaiting;
    pico_helper decoder;
    if (pico_helper_start(&decoder, program, kFreeImageDecoderName) != 0)
        return nullptr;
    const ScopeGuard stop([&] { pico_helper_stop(&decoder); });
    const std::string formatText = std::to_string(format);
    const std::string secondsText = std::to_string(processorSeconds);
    *ending = DecoderEnding::kNoAnswer;
    if (!pico_helper_send_fields(decoder.socket, {formatText, secondsText, pathText}, deadline))
        return nullptr;
    return ReceiveDecodedImage(decoder.socket, deadline, ending);
}
