#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class FileReplacement;
struct Pixel32;
struct QK_image;

/// Writes a layered 8-bit Photoshop file. Every layer has the document's size, and the composite, which readers that
/// do not read layers show, is the flattened picture.
///
/// Call Open, WriteHeader, WriteLayerInfo for every layer from the bottom up, WriteLayer for each in the same order,
/// and EndLayers. Nothing at the path changes before that succeeds. Without an open file the calls do nothing.
class QK_PsdWriter {
public:
    QK_PsdWriter();
    ~QK_PsdWriter();

    /// Returns 0, or -5 when the file cannot be made.
    int Open(const char* path);
    /// Abandons a file that was not finished.
    void Close();

    /// A side longer than kPsdLongestSide fails the file.
    void WriteHeader(int width, int height);
    /// `blendKey` has four letters, such as "norm" or "mul ".
    void WriteLayerInfo(const char* name, const char* blendKey, unsigned char opacity);
    /// `image` has 32 bits and the document's size. Does nothing once every declared layer has its pixels.
    void WriteLayer(const QK_image* image);

    /// Finishes and closes the file; layers that were given no pixels are transparent. `picture` is the flattened
    /// picture, 32 bits and of the document's size. False when this or any earlier step failed.
    [[nodiscard]] bool EndLayers(const QK_image& picture);

private:
    using Component = uint8_t Pixel32::*;

    void WriteChannel(const QK_image& image, Component component);
    bool WriteCompressedChannel(const QK_image& image, Component component);
    void WriteComposite(const QK_image& picture);

    void WriteBytes(std::span<const uint8_t> bytes);
    void WriteText(std::string_view text);
    void WriteZeros(size_t count);
    void WriteBytes1(uint32_t value);
    void WriteBytes2(uint32_t value);
    void WriteBytes4(uint32_t value);

    int64_t Position() const;
    /// Leaves room for a length, and returns its position.
    int64_t ReserveLength();
    /// Stores at `field` the number of bytes written since `start`.
    void FillInLength(int64_t field, int64_t start);
    void Seek(int64_t position);

    std::unique_ptr<FileReplacement> fFile;
    bool fFailed = false;
    int fWidth = 0;
    int fHeight = 0;
    /// For each declared layer, the positions of its channels' lengths.
    std::vector<std::array<int64_t, 4>> fChannelLengthFields;
    size_t fLayersWritten = 0;
};
