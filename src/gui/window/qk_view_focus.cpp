#include <algorithm>

#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/view_list.h"

void QK_View::Focus(bool focus) {
    if (!AcceptsFocus())
        return;
    fFocused = focus;
    QK_Layer* layer = Layer();
    if (!focus) {
        if (layer && layer->fFocusView == this)
            layer->fFocusView = {};
        if (gGlobalFocusView == this)
            gGlobalFocusView = nullptr;
    } else if (layer) {
        const WeakPtr<QK_View> self = this;
        layer->SetFocus(this);
        if (!self)
            return;
    }
    OnFocus(focus);
}

bool QK_View::ContainsFocus() const {
    return fFocused || std::ranges::any_of(fChildren, &QK_View::ContainsFocus);
}

void QK_View::DropFocusWithin() {
    const WeakPtr<QK_View> self = this;
    CallEach(fChildren, &QK_View::DropFocusWithin);
    if (self && fFocused)
        Focus(false);
}

QK_View* QK_View::AdvanceFocus(bool backwards) {
    if (QK_View* next = NextFocusIn(fChildren, backwards))
        return next;
    return fEnabled && AcceptsFocus() ? this : nullptr;
}

void QK_View::Enable(bool enable) {
    for (size_t i = 0; i < fChildren.size(); ++i)
        fChildren[i]->Enable(enable);
    fEnabled = enable;
    if (!enable && fFocused)
        Focus(false);
    OnEnable(enable);
}
