/*
 * Writes the document front to back, leaving zeros where a length or the layer count is not known
 * yet and seeking back to fill them in. WriteHeader starts the layer section, WriteLayerInfo
 * appends a record and notes where its channel lengths belong, and WriteLayer appends pixels and
 * fills in those lengths. EndLayers supplies what is missing, adds the composite and commits.
 * Errors gather in fFailed, which stops later writes and seeks, so the calls in between report
 * nothing and EndLayers gives the verdict.
 */
#include "media/image/psd/qk_psd_writer.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/io/file_replacement.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/psd/pack_bits.h"
#include "media/image/psd/psd_format.h"

namespace {

constexpr int kCompositeChannels = 3;
constexpr size_t kLongestName = 255;
constexpr int kLengthSize = 4;

// The header's fields that are filled in at the end.
constexpr int64_t kSectionLengthField = 34;
// A length takes four bytes, so this one follows at 34 + 4 = 38 and the layer count at 42. The
// offsets are absolute, and hold only while WriteHeader puts 34 bytes before them.
constexpr int64_t kLayersLengthField = 38;
constexpr int64_t kLayerCountField = 42;

void GatherRow(const QK_image& image, int y, uint8_t Pixel32::*component, std::vector<uint8_t>& values) {
    values.resize(image.width);
    const Pixel32* row = image.Row32(y);
    std::transform(row, row + image.width, values.begin(), [=](const Pixel32& pixel) { return pixel.*component; });
}

/// The flattened picture has no transparency of its own: what shows through is white, as in other programs' files.
uint8_t OverWhite(const Pixel32& pixel, uint8_t Pixel32::*component) {
    // Colour and white are weighted by alpha, and adding 127 rounds to the nearest: 10 at alpha
    // 100 gives 1000 + 39525 = 40525, and 40652 / 255 is 159, where plain division would give 158.
    const int value = pixel.*component * pixel.a + 255 * (255 - pixel.a);
    return static_cast<uint8_t>((value + 127) / 255);
}

}  // namespace

QK_PsdWriter::QK_PsdWriter() = default;
QK_PsdWriter::~QK_PsdWriter() = default;

int QK_PsdWriter::Open(const char* path) {
    Close();
    fFile = std::make_unique<FileReplacement>(path);
    if (!fFile->IsOpen())
        Close();
    return fFile ? kResultOk : kResultReadFailed;
}

void QK_PsdWriter::Close() {
    fFile.reset();
    fFailed = false;
    fWidth = 0;
    fHeight = 0;
}

void QK_PsdWriter::WriteHeader(int width, int height) {
    if (!fFile)
        return;
    fWidth = width;
    fHeight = height;
    fFailed = fFailed || std::max(width, height) > kPsdLongestSide;
    // Close leaves the records and their count as they were, so a writer that is used again must
    // drop them here.
    fChannelLengthFields.clear();
    fLayersWritten = 0;

    WriteText(kPsdFileSignature);
    WriteBytes2(kPsdVersion);
    WriteZeros(kPsdReservedBytes);
    WriteBytes2(kCompositeChannels);
    WriteBytes4(height);
    WriteBytes4(width);
    WriteBytes2(kPsdDepth);
    WriteBytes2(kPsdRgbColor);
    WriteBytes4(0);  // No colour mode data.
    WriteBytes4(0);  // No image resources.
    // 42 + 2 - 34 = 10 zeros hold the places of both lengths and the layer count, which EndLayers
    // fills in.
    WriteZeros(kLayerCountField + 2 - kSectionLengthField);
}

void QK_PsdWriter::WriteLayerInfo(const char* name, const char* blendKey, unsigned char opacity) {
    if (!fFile)
        return;
    // All records precede all pixels in the file, so a record after the first WriteLayer fails it.
    // The layer count has 16 bits and qvPSD reads it as signed, which sets the limit.
    fFailed = fFailed || fLayersWritten > 0 || fChannelLengthFields.size() >= INT16_MAX;
    for (const int edge : {0, 0, fHeight, fWidth})
        WriteBytes4(edge);
    WriteBytes2(std::size(kPsdChannels));
    auto field = fChannelLengthFields.emplace_back().begin();
    for (const PsdChannel& channel : kPsdChannels) {
        WriteBytes2(channel.id);
        *field++ = ReserveLength();
    }

    std::string key = blendKey;
    key.resize(kPsdKeyLength, ' ');
    WriteText(kPsdBlockSignature);
    WriteText(key);
    WriteBytes1(opacity);
    WriteZeros(3);  // Clipping, flags and a filler.

    const int64_t extrasField = ReserveLength();
    WriteBytes4(0);  // No mask.
    WriteBytes4(0);  // No blending ranges.
    const std::string_view shortName = std::string_view(name ? name : "").substr(0, kLongestName);
    WriteBytes1(shortName.size());
    WriteText(shortName);
    // The length byte, the name and the zeros fill a multiple of four: a name of 5 bytes gets 2
    // zeros, 1 + 5 + 2 = 8, and one of 3 gets none.
    WriteZeros(3 - shortName.size() % 4);
    FillInLength(extrasField, extrasField + kLengthSize);
}

void QK_PsdWriter::WriteLayer(const QK_image* image) {
    if (!fFile || fLayersWritten >= fChannelLengthFields.size())
        return;
    // The layer counts as written even when its image is refused below; otherwise the loop in
    // EndLayers would not end if a blank image did not fit.
    auto field = fChannelLengthFields[fLayersWritten++].begin();
    if (!image->Is32Bit() || image->width != fWidth || image->height != fHeight) {
        fFailed = true;
        return;
    }
    for (const PsdChannel& channel : kPsdChannels) {
        // Taken before the compression code, whose two bytes belong to the channel's length.
        const int64_t start = Position();
        if (!WriteCompressedChannel(*image, channel.component))
            WriteChannel(*image, channel.component);
        FillInLength(*field++, start);
    }
}

bool QK_PsdWriter::EndLayers(const QK_image& picture) {
    if (!fFile || fWidth < 1 || fHeight < 1 || !picture.Is32Bit() || picture.width != fWidth ||
        picture.height != fHeight) {
        Close();
        return false;
    }
    if (fChannelLengthFields.empty())
        WriteLayerInfo("Empty Layer", "norm", 255);
    while (fLayersWritten < fChannelLengthFields.size())
        WriteLayer(QK_BaseImage(fWidth, fHeight));

    // Each length starts after its own field. The one of the layers is taken before the global
    // mask is written and the one of the section after it, since the section includes both.
    FillInLength(kLayersLengthField, kLayersLengthField + kLengthSize);
    WriteBytes4(0);  // No global mask.
    FillInLength(kSectionLengthField, kSectionLengthField + kLengthSize);
    WriteComposite(picture);
    // This goes last because nothing returns to the end of the file afterwards.
    Seek(kLayerCountField);
    WriteBytes2(fLayersWritten);

    const bool written = !fFailed && fFile->Commit();
    Close();
    return written;
}

void QK_PsdWriter::WriteChannel(const QK_image& image, Component component) {
    WriteBytes2(kPsdRaw);
    std::vector<uint8_t> values;
    for (int y = 0; y < image.height; ++y) {
        GatherRow(image, y, component, values);
        WriteBytes(values);
    }
}

/// Writes nothing, and returns false, when the length of a row does not fit its 16 bits.
bool QK_PsdWriter::WriteCompressedChannel(const QK_image& image, Component component) {
    std::vector<uint8_t> values;
    std::vector<uint8_t> packed;
    std::vector<size_t> rowLengths;
    for (int y = 0; y < image.height; ++y) {
        const size_t start = packed.size();
        GatherRow(image, y, component, values);
        PackBits(values, packed);
        if (rowLengths.emplace_back(packed.size() - start) > UINT16_MAX)
            return false;
    }
    // The table of row lengths comes before the rows, so the whole channel is packed in memory
    // first.
    WriteBytes2(kPsdPackBits);
    for (const size_t length : rowLengths)
        WriteBytes2(length);
    WriteBytes(packed);
    return true;
}

/// Red, then green, then blue, each row by row; packed unless a row would be too long to count.
void QK_PsdWriter::WriteComposite(const QK_image& picture) {
    std::vector<uint8_t> rows;
    rows.reserve(size_t{kCompositeChannels} * fWidth * fHeight);
    for (const PsdChannel& channel : std::span(kPsdChannels).subspan(1, kCompositeChannels)) {
        for (int y = 0; y < fHeight; ++y) {
            const Pixel32* row = picture.Row32(y);
            std::transform(row, row + fWidth, std::back_inserter(rows),
                           [&](const Pixel32& pixel) { return OverWhite(pixel, channel.component); });
        }
    }
    std::vector<uint8_t> packed;
    std::vector<size_t> rowLengths;
    // The step is one row, so fWidth must not be zero; EndLayers has checked that.
    for (size_t start = 0; start < rows.size(); start += fWidth) {
        const size_t packedStart = packed.size();
        PackBits(std::span(rows).subspan(start, fWidth), packed);
        rowLengths.push_back(packed.size() - packedStart);
    }
    // One compression code covers all three colours, so a single row that is too long makes the
    // whole composite raw.
    if (std::ranges::any_of(rowLengths, [](size_t length) { return length > UINT16_MAX; })) {
        WriteBytes2(kPsdRaw);
        WriteBytes(rows);
        return;
    }
    WriteBytes2(kPsdPackBits);
    for (const size_t length : rowLengths)
        WriteBytes2(length);
    WriteBytes(packed);
}

void QK_PsdWriter::WriteBytes(std::span<const uint8_t> bytes) {
    fFailed = fFailed || std::fwrite(bytes.data(), 1, bytes.size(), fFile->File()) != bytes.size();
}

void QK_PsdWriter::WriteText(std::string_view text) {
    WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void QK_PsdWriter::WriteZeros(size_t count) {
    WriteText(std::string(count, '\0'));
}

void QK_PsdWriter::WriteBytes1(uint32_t value) {
    const auto byte = static_cast<uint8_t>(value);
    WriteBytes({&byte, 1});
}

void QK_PsdWriter::WriteBytes2(uint32_t value) {
    // The most significant byte goes first. WriteBytes1 keeps only the low eight bits, so 0x1234
    // gives 0x12 and 0x34.
    WriteBytes1(value >> 8);
    WriteBytes1(value);
}

void QK_PsdWriter::WriteBytes4(uint32_t value) {
    WriteBytes2(value >> 16);
    WriteBytes2(value);
}

int64_t QK_PsdWriter::Position() const {
    return std::ftell(fFile->File());
}

int64_t QK_PsdWriter::ReserveLength() {
    const int64_t field = Position();
    WriteBytes4(0);
    return field;
}

void QK_PsdWriter::FillInLength(int64_t field, int64_t start) {
    const int64_t end = Position();
    fFailed = fFailed || end - start > UINT32_MAX;
    Seek(field);
    WriteBytes4(static_cast<uint32_t>(end - start));
    // Back to the end, so that the next write appends instead of overwriting.
    Seek(end);
}

void QK_PsdWriter::Seek(int64_t position) {
    fFailed = fFailed || std::fseek(fFile->File(), position, SEEK_SET) != 0;
}
