#pragma once

class QK_BaseImage;
class QK_Path;

/// Reads a brush's picture, at most 256 pixels a side; from a folder, each picture as one cell of a tall image.
/// False when nothing could be read.
bool LoadBrushImage(const QK_Path& path, bool isFolder, QK_BaseImage& image);

/// Reduces the first cell of a brush's picture, which it may blur, to at most kBrushThumbnailSide.
void MakeBrushThumbnail(QK_BaseImage& picture, QK_BaseImage& thumbnail);

constexpr int kBrushThumbnailSide = 64;
