#pragma once

class QK_BaseImage;
class VexoDoc;
class VexoLayer;

/// Renders one frame at the document's proportions, on the calling thread. Returns 0, or the error of making the image.
int RenderSingleFrameToImage(VexoDoc* doc, int frame, QK_BaseImage* image, int longSide, bool quickRender);

/// Renders one layer alone, on the calling thread. Returns 0, or the error of making the image.
int RenderSingleLayerToImage(VexoLayer* layer, int frame, QK_BaseImage* image, int longSide, bool resetTransform,
                             bool frameCamera, float aspect, bool quickWithBackground);
