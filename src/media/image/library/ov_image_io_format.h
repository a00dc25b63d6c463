#pragma once

#include "media/image/library/ov_image_format.h"

/// The back end for still pictures that only the system's decoders know: DPX, PAM, QOI and run-length BMP. The decoders
/// are FFmpeg's. Colours arrive premultiplied by alpha.
class OvIImageIOFormat : public OvImageFormat {
public:
    std::unique_ptr<OvImageSource> SourceFromFile(const char* path) const override;
};
