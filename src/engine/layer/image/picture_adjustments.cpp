/*
 * Reads a photograph's corrections from metadata and applies those of colour in place, in a fixed
 * order, each working on the result of the one before. Quarter turns are only stored here;
 * ApplyToColors leaves them to its caller.
 */
#include "engine/layer/image/picture_adjustments.h"

#include "base/message/qk_message.h"
#include "gfx/image/qk_image_ops.h"

PictureAdjustments::PictureAdjustments(const QK_Message& metadata)
    : fQuarterTurns(metadata.GetInt("ssImageOrientation")),
      fEqualize(metadata.GetBool("ImgEffect_EQ")),
      fShadowCorrection(metadata.GetFloat("ImgEffect_ShadowCorrection")),
      fBlackAndWhite(metadata.GetBool("ImgEffect_BW")),
      fSepia(metadata.GetBool("ImgEffect_Sepia")) {}

void PictureAdjustments::ApplyToColors(const QK_image* image) const {
    constexpr rgb_color kSepiaTone = {198, 156, 109, 255};
    if (fEqualize)
        QK_ImageOps::EqualizeHistogram(image);
    if (fShadowCorrection > 1)
        QK_ImageOps::ShadowCorrection(image, fShadowCorrection);
    // Sepia needs grey first: multiplied by the tone, white then becomes about (198, 156, 109).
    if (fBlackAndWhite || fSepia)
        QK_ImageOps::Desaturate(image);
    if (fSepia)
        QK_ImageOps::ColorMultiply(image, kSepiaTone);
}
