#pragma once

#include <memory>

class QK_BaseImage;
class QK_Rect;
class qvPSD;
struct qvPSDLayer;

/// Reads the layers of an 8-bit Photoshop file, plain or gzip-compressed. Layer 0 is the bottom one.
///
/// Queries about a layer that does not exist give zero, null or false.
class QK_PsdReader {
public:
    /// The bit of LayerFlags that marks a hidden layer.
    static constexpr int kFlagHidden = 2;
    static constexpr int kResultNoSuchLayer = -2;

    /// Values of LayerSectionDividerFlag.
    enum SectionDivider { kNoDivider = 0, kOpenFolder = 1, kClosedFolder = 2, kEndOfFolder = 3 };

    QK_PsdReader();
    ~QK_PsdReader();

    /// Returns 0, or -5 when the file cannot be opened or parsed.
    int Open(const char* path);
    void Close();

    /// Right and bottom are exclusive in both, so QK_Rect::Width and Height answer one too many.
    QK_Rect DocBounds() const;
    QK_Rect LayerBounds(int index) const;

    int NumLayers() const;
    /// Bits a channel, as the file says; only layers of kReadDepth are read.
    int Depth() const;
    static constexpr int kReadDepth = 8;
    const char* LayerName(int index) const;
    int LayerFlags(int index) const;
    int LayerSectionDividerFlag(int index) const;
    bool LayerHasMask(int index) const;
    /// From 0 to 256.
    int LayerOpacity(int index) const;
    /// A key of four letters, such as "norm" or "mul ".
    const char* LayerBlendMode(int index) const;

    /// Whether ReadLayer can decode the layer: not for other depths and compressions, nor for a layer that is empty
    /// or shows damage before its pixels are decoded.
    bool CanReadLayer(int index) const;
    /// Reads a layer as 32-bit pixels, its opacity applied. Returns 0, -2 (no such layer) or -5 (empty or unreadable).
    int ReadLayer(int index, QK_BaseImage* image);

private:
    const qvPSDLayer* Layer(int index) const;

    std::unique_ptr<qvPSD> fFile;
};
