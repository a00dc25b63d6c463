#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/view_list.h"

QK_Point QK_View::LayerOrigin() const {
    if (!Layer())
        return {};
    return LayerFrame().LeftTop();
}

QK_Point QK_View::WindowOrigin() const {
    const QK_Layer* layer = Layer();
    return layer ? LayerFrame().LeftTop() + layer->Location() : QK_Point();
}

QK_Rect QK_View::LayerFrame() const {
    return fParent ? Shifted(fFrame, fParent->LayerFrame().LeftTop()) : fFrame;
}

bool QK_View::ClipToLayer(QK_Rect& rect) const {
    rect.Normalize();
    for (const QK_View* view = this; view; view = view->fParent) {
        rect = Shifted(rect.Intersection(view->Bounds()), view->Location());
        if (!rect.IsNormal())
            return false;
    }
    if (const QK_Layer* layer = Layer())
        rect = rect.Intersection(layer->Bounds());
    return rect.IsNormal();
}

void QK_View::SetLocation(int x, int y) {
    fFrame.OffsetTo(x, y);
    OnFrameChange();
}

void QK_View::Resize(int width, int height) {
    fFrame = RectAt(Location(), {width, height});
    if (fPreferredSize.x < 0)
        fPreferredSize.x = width;
    if (fPreferredSize.y < 0)
        fPreferredSize.y = height;
}

void QK_View::SetShape(int width, int height) {
    const QK_Point oldSize = Shape();
    Resize(width, height);
    OnFrameChange();
    OnResize(oldSize, {width, height});
}

void QK_View::SetShapeEventless(int width, int height) {
    Resize(width, height);
}

void QK_View::SetShapeForced(int width, int height) {
    fPreferredSize = {-1, -1};
    SetShape(width, height);
}

QK_Point QK_View::MinSize() {
    return {1, 1};
}

QK_Point QK_View::MaxSize() {
    constexpr int kLargest = 64000;
    return {kLargest, kLargest};
}

void QK_View::OnResize(QK_Point oldSize, QK_Point newSize) {
    ResizeEach(fChildren, newSize - oldSize);
}

void QK_View::OnFrameChange() {
    CallEach(fChildren, &QK_View::OnFrameChange);
}

void QK_View::DoLayout() {
    CallEach(fChildren, &QK_View::DoLayout);
    if (fChildren.empty()) {
        const QK_Point size = PreferredSize();
        SetShapeEventless(size.x, size.y);
    } else if (fChildren.size() == 1) {
        QK_View* child = fChildren.front();
        child->SetLocation(0, 0);
        const QK_Point size = child->PreferredSize();
        child->SetShapeEventless(size.x, size.y);
        SetShapeEventless(size.x, size.y);
    }
}

void QK_View::DoReLayout() {
    CallEach(fChildren, &QK_View::DoReLayout);
}
