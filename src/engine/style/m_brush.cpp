/*
 * Turns a brush's path into stamping settings and images. Load reads only the name and drops
 * whatever was made before; the image getters read the file on first use, under fLock, and keep
 * the result. UpdateImages makes the picture and its two ink textures together, while the
 * thumbnail reads the file on its own. The mip maps are built from the images present by then and
 * load nothing themselves.
 */
#include "engine/style/m_brush.h"

#include "base/io/file_replacement.h"
#include "base/math/numeric.h"
#include "base/text/number_text.h"
#include "engine/style/brush_image.h"
#include "engine/style/brush_list.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

void MakeStandIn(QK_BaseImage& image, rgb_color color) {
    image.Initialize(kBrushThumbnailSide, kBrushThumbnailSide, 32);
    image.Clear(color);
}

}  // namespace

M_Brush* M_Brush::FindBrush(const char* name) {
    AddAskedBrushes();
    for (const std::unique_ptr<M_Brush>& brush : VexoGlobals::BrushList) {
        if (brush->fName == name)
            return brush.get();
    }
    return nullptr;
}

bool M_Brush::Load(const char* path) {
    std::lock_guard lock(fLock);
    // UpdateImages and Thumbnail do nothing while their image is valid, so without this the old
    // file's pictures would stay.
    for (QK_BaseImage* image : {&fThumbnail, &fImage, &fTexture, &fDrawTexture})
        image->Free();
    fMipMap.Free();
    fOriginalMipMap.Free();

    fPath = path;
    fName = fPath.Name();
    fIsColor = false;
    fAlign = false;
    fJitter = kDefaultJitter;
    fSpacing = kDefaultSpacing;
    ParseSettings();
    fMultiBrush = fPath.DirExists();
    // Not a pipe or a device: opened, one could wait for ever.
    return fMultiBrush || IsRegularFile(fPath);
}

void M_Brush::ParseSettings() {
    // "Title_1_180_25_0_1.png" leaves "1 180 25 0 1": aligned, a jitter of pi radians, a spacing
    // of 0.25, randomized and in random order. The first number missing ends the reading, and
    // later settings keep their values.
    QK_String settings = fName.RightAfterFirst('_').LeftToLast('.');
    settings.ReplaceChar('_', ' ');

    NumberScanner scanner(settings.View());
    int flag = 0;
    float amount = 0;
    if (!scanner.Read(&flag))
        return;
    fAlign = flag != 0;
    if (!scanner.Read(&amount))
        return;
    fJitter = amount * kPiF / 180;
    if (!scanner.Read(&amount))
        return;
    fSpacing = amount / 100;
    if (!scanner.Read(&flag))
        return;
    // The name stores "steady", the opposite of fRandomize.
    fRandomize = flag == 0;
    if (scanner.Read(&flag))
        fRandomOrder = flag != 0;
}

void M_Brush::UpdateImages() {
    // The mutex is not recursive, so the caller must not hold it.
    std::lock_guard lock(fLock);
    if (fImage.IsValid())
        return;
    if (!LoadBrushImage(fPath, fMultiBrush, fImage))
        MakeStandIn(fImage, QK_ColorOps::Black);
    fIsColor = !QK_ImageOps::IsImageOpaque(fImage);

    // Seen against white paper, whatever is dark is ink.
    fTexture.Initialize(fImage.Width(), fImage.Height(), 32);
    // The blit needs an opaque white ground: clear parts of the picture then count as paper and
    // get no ink.
    fTexture.Clear(QK_ColorOps::White);
    QK_ImageOps::BlitAlpha(fImage, fTexture, 0, 0);
    QK_ImageOps::Desaturate(fTexture);
    // Grey 64 becomes alpha 64 here and 191 after the inversion, so black ends up solid and white
    // clear.
    QK_ImageOps::ConvertRedToAlpha(fTexture, QK_ColorOps::White);
    QK_ImageOps::InvertAlpha(fTexture);
    fDrawTexture.CopyFrom(fTexture);
}

QK_BaseImage* M_Brush::Image() {
    UpdateImages();
    return &fImage;
}

QK_BaseImage* M_Brush::Texture() {
    UpdateImages();
    return &fTexture;
}

QK_BaseImage* M_Brush::DrawTexture() {
    UpdateImages();
    return &fDrawTexture;
}

QK_BaseImage* M_Brush::Thumbnail() {
    std::lock_guard lock(fLock);
    if (fThumbnail.IsValid())
        return &fThumbnail;
    if (QK_BaseImage picture; LoadBrushImage(fPath, fMultiBrush, picture))
        MakeBrushThumbnail(picture, fThumbnail);
    else
        MakeStandIn(fThumbnail, QK_ColorOps::White);
    return &fThumbnail;
}

QK_MipMap* M_Brush::MipMapOf(const QK_BaseImage& image, QK_MipMap& mipMap) {
    std::lock_guard lock(fLock);
    // With no image yet the mip map stays empty, and a later call tries again.
    if (!mipMap.IsValid() && image.IsValid())
        mipMap.Initialize(image);
    return &mipMap;
}

QK_MipMap* M_Brush::MipMap() {
    return MipMapOf(fTexture, fMipMap);
}

QK_MipMap* M_Brush::OriginalMipMap() {
    return MipMapOf(fImage, fOriginalMipMap);
}
