/*
 * Turns a brush's picture, or a folder of pictures, into one image, and makes a small preview of
 * such an image. A folder's pictures are stacked from top to bottom in cells of equal size. No
 * cell count is stored with the result, so MakeBrushThumbnail infers one from the image's height
 * and width.
 */
#include "engine/style/brush_image.h"

#include <algorithm>
#include <vector>

#include "base/io/file_replacement.h"
#include "base/io/qk_file_lister.h"
#include "base/math/numeric.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kLargestPictureSide = 256;
constexpr int kTallestStrip = 2048;
constexpr int kThumbnailBlur = 4;

/// A pipe or a device that has a picture's name is not opened: that could wait for ever.
bool LoadPicture(const char* path, QK_BaseImage& image) {
    return IsRegularFile(path) && QK_ImageIo::LoadImage(path, &image, kLargestPictureSide, true) == kResultOk;
}

// Files that are not images or fail to load are skipped, so the result may be empty even for a
// folder with files in it.
std::vector<QK_BaseImage> LoadPictures(const QK_Path& folder) {
    std::vector<QK_BaseImage> pictures;
    const QK_FileLister lister(folder);
    for (const QK_String& name : lister.Names()) {
        const QK_Path path = folder.Child(name);
        QK_BaseImage picture;
        if (path.Supertype() == "image" && LoadPicture(path, picture))
            pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Fills the whole destination: a picture with other proportions than its cell is stretched to it,
// not centred.
void FitInto(const QK_image& source, const QK_image& destination) {
    if (source.Bounds() == destination.Bounds())
        QK_ImageOps::Blit(&source, &destination);
    else
        QK_ImageOps::StretchBlit(&source, &destination, 0, 0, destination.width, destination.height, true);
}

// Needs at least one picture, as the first decides the cell size. With a first picture of 256 by
// 256, up to 2048 / 256 = 8 pictures get cells of that size; 16 pictures get cells 2048 / 16 = 128
// high and 128 wide.
bool StackPictures(const std::vector<QK_BaseImage>& pictures, QK_BaseImage& strip) {
    const int count = static_cast<int>(pictures.size());
    const QK_BaseImage& first = pictures.front();
    const int side = std::max(first.Width(), first.Height());
    const bool fits = count <= kTallestStrip / side;
    const int cellHeight = fits ? side : kTallestStrip / count;
    const int cellWidth = fits ? side : RoundToInt(static_cast<double>(cellHeight) / first.Height() * side);
    if (strip.Initialize(cellWidth, count * cellHeight, 32) != kResultOk)
        return false;
    // The right and bottom of a view's rectangle are inclusive, hence the - 1.
    for (int i = 0; i < count; ++i)
        FitInto(*pictures[i].Image(), strip.View({0, i * cellHeight, cellWidth - 1, (i + 1) * cellHeight - 1}));
    return true;
}

}  // namespace

bool LoadBrushImage(const QK_Path& path, bool isFolder, QK_BaseImage& image) {
    if (!isFolder)
        return LoadPicture(path, image);
    const std::vector<QK_BaseImage> pictures = LoadPictures(path);
    // The test for empty has to come first, because StackPictures takes the front picture unasked.
    return !pictures.empty() && StackPictures(pictures, image);
}

void MakeBrushThumbnail(QK_BaseImage& picture, QK_BaseImage& thumbnail) {
    // An image of 64 by 640 counts as 10 cells. One of 300 by 100 rounds to 0 and is raised to 1,
    // which also keeps the division below valid.
    const int cells = std::max(RoundToInt(static_cast<double>(picture.Height()) / picture.Width()), 1);
    const QK_image cell = picture.View({0, 0, picture.Width() - 1, picture.Height() / cells - 1});
    const int longerSide = std::max(cell.width, cell.height);
    // Capped at 1, so a small cell is never enlarged; a side of 256 gives 0.25.
    const double scale = std::min(static_cast<double>(kBrushThumbnailSide) / longerSide, 1.0);
    // Blurring before the reduction softens detail too fine for the thumbnail. The cell is a view,
    // so this changes the pixels of `picture` itself.
    if (longerSide > kBrushThumbnailSide)
        QK_ImageOps::BlurQuick(&cell, kThumbnailBlur);

    // A very narrow cell still gets one pixel across.
    const auto scaled = [scale](int side) { return std::max(RoundToInt(side * scale), 1); };
    if (thumbnail.Initialize(scaled(cell.width), scaled(cell.height), 32) == kResultOk)
        FitInto(cell, *thumbnail.Image());
}
