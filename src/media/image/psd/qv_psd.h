#pragma once

#include <string>
#include <vector>

#include "base/math/qk_rect.h"
#include "media/image/psd/psd_input.h"

struct QK_image;

/// What a Photoshop file says about one layer.
struct qvPSDLayer {
    struct Channel {
        int id = 0;
        uint32_t storedLength = 0;
        int64_t position = 0;  ///< Where its data begins and ends in the file.
        int64_t end = 0;
        int compression = -1;  ///< As the data says; -1 for a mask, and for data of another depth, not looked at.
    };

    QK_Rect bounds;  ///< Right and bottom are exclusive.
    std::vector<Channel> channels;
    std::string blendKey;
    std::string name;
    int opacity = 0;
    int flags = 0;
    int sectionDivider = 0;

    int Width() const { return bounds.right - bounds.left; }
    int Height() const { return bounds.bottom - bounds.top; }
};

/// The parser of Photoshop files. It walks a file once, and keeps it open to decode layers on request.
class qvPSD {
public:
    explicit qvPSD(const char* path) : fInput(path) {}

    /// False for a file that is missing, damaged or of a kind that is not read.
    bool ReadFile();

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    /// Bits a channel, as the header says.
    int Depth() const { return fDepth; }
    const std::vector<qvPSDLayer>& Layers() const { return fLayers; }

    /// Whether the layer has pixels of a kind that ReadLayerData decodes.
    bool CanDecode(const qvPSDLayer& layer) const;
    /// Decodes such a layer into a 32-bit image of its size. It is opaque unless it has a transparency channel.
    bool ReadLayerData(const qvPSDLayer& layer, const QK_image& image);

private:
    bool ReadHeader();
    bool SkipImageResources();
    bool ReadLayerSection();
    bool ReadLayer(qvPSDLayer& layer);
    bool ReadLayerExtras(qvPSDLayer& layer);
    bool SkipChannelData(const qvPSDLayer& layer, qvPSDLayer::Channel& channel);

    PsdInput fInput;
    int fWidth = 0;
    int fHeight = 0;
    int fDepth = 0;
    std::vector<qvPSDLayer> fLayers;
};
