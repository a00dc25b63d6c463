#pragma once

class QK_BaseImage;
class VexoLayer;

/// Renders one layer alone, on the calling thread. Returns 0, or the error of making the image.
int RenderSingleLayerToImage(VexoLayer* layer, int frame, QK_BaseImage* image, int longSide, bool resetTransform,
                             bool frameCamera, float aspect, bool quickWithBackground);
