#pragma once

#include <memory>

#include "engine/layer/mesh3d/model_canvas.h"

struct QK_image;

/// Makes a canvas that draws a model's faces through the software 3D context instead of QK_Raster3D, so that a
/// document can be rendered both ways and the pictures compared. Lines still go to QK_Raster3D.
std::unique_ptr<ModelCanvas> MakeContext3dCanvas(QK_Raster3D& raster, const QK_image& target);
