#pragma once

#include "app/view/preview_view.h"

/// Shows an image from its top left corner.
class ImagePreview : public PreviewView {
public:
    ImagePreview() : PreviewView(0, 0) {}

    /// The image stays the caller's, and may be null.
    void SetImage(QK_BaseImage* image);

private:
    bool PaintContents(QK_Graphics& g) override;

    QK_BaseImage* fImage = nullptr;
};
