#pragma once

#include <FreeImage.h>

#include <memory>

#include "media/image/library/ov_image.h"

struct FreeImageUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using FreeImageBitmap = std::unique_ptr<FIBITMAP, FreeImageUnloader>;

/// A picture that FreeImage has decoded.
class OvIFreeImage : public OvImage {
public:
    explicit OvIFreeImage(FreeImageBitmap bitmap);

    uint8_t* RawData() override;
    uint8_t* ScanLine(unsigned y) override;
    /// Null for a pixel type that has no conversion.
    uint8_t* ScanLine32(unsigned y) override;

protected:
    const uint8_t* RowAtDepth(unsigned y, unsigned bitsPerPixel) override;

private:
    bool ConvertStandardRow(uint8_t* row);

    FreeImageBitmap fBitmap;
    FREE_IMAGE_TYPE fImageType;
    std::vector<uint8_t> fLine;
};
