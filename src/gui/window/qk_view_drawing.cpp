#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/view_list.h"

int QK_View::PixelScaleFactor() const {
    const QK_Wnd* window = Window();
    return window ? window->PixelScaleFactor() : 1;
}

const QK_image* QK_View::LayerImage() const {
    const QK_Layer* layer = Layer();
    return layer ? layer->LayerImage() : nullptr;
}

QK_image* QK_View::ViewImage() {
    const QK_image* layerImage = LayerImage();
    QK_Rect visible = Bounds();
    if (!layerImage || !visible.IsNormal() || !ClipToLayer(visible))
        return nullptr;
    fViewImage = layerImage->View(Scaled(visible, PixelScaleFactor()));
    return fViewImage.IsValid() ? &fViewImage : nullptr;
}

QK_Graphics* QK_View::ViewGraphics() {
    const QK_image* image = ViewImage();
    if (!image)
        return nullptr;
    QK_Rect visible = Bounds();
    ClipToLayer(visible);
    return Layer()->GraphicsFor(image, LayerFrame().LeftTop() - visible.LeftTop());
}

void QK_View::Refresh() {
    if (QK_Layer* layer = Layer())
        layer->Refresh(LayerFrame());
}

void QK_View::Refresh(QK_Rect rect) {
    if (QK_Layer* layer = Layer())
        layer->Refresh(Shifted(rect, LayerOrigin()));
}

void QK_View::RefreshNow() {
    if (QK_Layer* layer = Layer())
        layer->RefreshNow(LayerFrame());
}

void QK_View::RefreshNow(QK_Rect rect) {
    if (QK_Layer* layer = Layer())
        layer->RefreshNow(Shifted(rect, LayerOrigin()));
}

void QK_View::OnDraw() {
    // Not through CallEach: this runs for the whole tree at every paint event.
    for (size_t i = 0; i < fChildren.size(); ++i)
        fChildren[i]->OnDraw();
}

void QK_View::InitBackground() {
    CallEach(fChildren, &QK_View::InitBackground);
}
