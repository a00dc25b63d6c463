// panelvia-image-decoder: decodes one picture with FreeImage for the program, which starts it afresh for each picture
// and speaks to it over the socket it is given (see free_image_decoder_protocol.h). Damaged files can crash FreeImage
// or keep it busy for ever; here they end only this process. Started any other way, it ends at once.

#include <charconv>
#include <string>

#include "media/image/library/free_image_decoder_protocol.h"
#include "media/image/library/free_image_loading.h"
#include "portable/pico/pico_helper_io.h"

namespace {

constexpr int kParent = pico_helper_socket;
constexpr std::size_t kLongestNumber = 10;
/// Room for FreeImage, its libraries and a picture of some 100 million pixels with its 32-bit copy; a file that
/// claims more (a PNG's text chunk may claim 2 GB) fails to allocate it.
constexpr std::size_t kAddressSpace = std::size_t{1} << 30;

bool ReadNumber(unsigned* number) {
    std::string text;
    if (!pico_helper_read_field(kParent, kLongestNumber, &text))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size();
}

bool Send(const void* data, std::size_t size) {
    return pico_helper_send(kParent, data, size, pico_no_deadline);
}

bool SendNoImage() {
    const DecodedSize none{0, 0};
    return Send(&none, sizeof none);
}

/// The ICC profile of a TIFF or Photoshop picture, which FreeImage leaves for the program to apply; empty for other
/// kinds.
std::string ProfileOf(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format) {
    const FIICCPROFILE* profile = format == FIF_TIFF || format == FIF_PSD ? FreeImage_GetICCProfile(bitmap) : nullptr;
    if (!profile || !profile->data || profile->size <= 0 || profile->size > long{kLongestDecodedProfile})
        return {};
    return std::string(static_cast<const char*>(profile->data), static_cast<std::size_t>(profile->size));
}

/// The inks follow only a profile of theirs.
bool SendProfile(const std::string& profile, const InkPlane& inks) {
    const bool withInks = !inks.empty() && !profile.empty();
    const DecodedProfile header{static_cast<uint32_t>(profile.size()), withInks ? 1u : 0u};
    return Send(&header, sizeof header) && (profile.empty() || Send(profile.data(), profile.size())) &&
           (!withInks || Send(inks.data(), inks.size()));
}

/// The size and the rows, or no size for pixels that have no conversion.
bool SendImage(OvImage&& image) {
    if (!image.ScanLine32(0))
        return SendNoImage();
    const DecodedSize size{image.Width(), image.Height()};
    if (!Send(&size, sizeof size))
        return false;
    for (unsigned y = 0; y < size.height; ++y)
        if (!Send(image.ScanLine32(y), std::size_t{size.width} * sizeof(uint32_t)))
            return false;
    return true;
}

}  // namespace

int main() {
    unsigned format = 0;
    unsigned seconds = 0;
    std::string path;
    if (!ReadNumber(&format) || !ReadNumber(&seconds) || !pico_helper_read_field(kParent, kLongestDecoderPath, &path))
        return 1;
    pico_helper_confine(seconds);
    pico_helper_limit_memory(kAddressSpace);
    FreeImage_Initialise();
    SilenceLibtiff();
    FreeImageBitmap bitmap;
    InkPlane inks;
    if (format < unsigned(FreeImage_GetFIFCount()))
        bitmap = LoadFreeImageBitmap(FREE_IMAGE_FORMAT(format), path.c_str(), &inks);
    const std::string profile = bitmap ? ProfileOf(bitmap.get(), FREE_IMAGE_FORMAT(format)) : std::string();
    const bool sent = bitmap ? SendImage(OvIFreeImage(std::move(bitmap))) && SendProfile(profile, inks) : SendNoImage();
    FreeImage_DeInitialise();
    return sent ? 0 : 1;
}
