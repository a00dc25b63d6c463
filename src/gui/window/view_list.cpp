/*
 * Finds, resizes, deletes and moves focus among the views of one list. The order of the list
 * matters: the first match wins in ViewAt, and NextFocusIn walks it in either direction.
 */
#include "gui/window/view_list.h"

#include <algorithm>
#include <utility>

QK_View* ViewAt(const ViewList& views, QK_Point where) {
    const auto found =
        std::ranges::find_if(views, [where](const QK_View* view) { return view->Frame().Contains(where); });
    return found != views.end() ? *found : nullptr;
}

std::vector<WeakPtr<QK_View>> ViewsAt(const ViewList& views, QK_Point where) {
    std::vector<WeakPtr<QK_View>> found;
    for (QK_View* view : views) {
        if (view->Frame().Contains(where))
            found.emplace_back(view);
    }
    return found;
}

void CallEach(const ViewList& views, void (QK_View::*hook)()) {
    // Walks a copy of weak pointers, so views deleted by a hook are skipped and views it adds are
    // not called.
    for (const auto& view : std::vector<WeakPtr<QK_View>>(views.begin(), views.end())) {
        if (view)
            (view.Get()->*hook)();
    }
}

void ResizeEach(const ViewList& views, QK_Point growth) {
    for (size_t i = 0; i < views.size(); ++i) {
        QK_View* view = views[i];
        const QK_Rect frame = FollowResize(view->Frame(), view->ResizingMode(), growth);
        view->SetLocation(frame.left, frame.top);
        view->SetShape(frame.Width(), frame.Height());
    }
}

void DeleteEach(ViewList& views) {
    // The list is emptied first, so a destructor that looks at it finds no half-deleted views.
    for (QK_View* view : std::exchange(views, {}))
        delete view;
}

QK_View* NextFocusIn(const ViewList& views, bool backwards) {
    const int count = static_cast<int>(views.size());
    const int step = backwards ? -1 : 1;
    int index = backwards ? count - 1 : 0;
    // A focused view passes the turn on, but one with the focus deeper inside is asked first.
    // Going forwards from index 1, the search starts at 2 or at 1.
    if (const auto holder = std::ranges::find_if(views, &QK_View::ContainsFocus); holder != views.end())
        index = static_cast<int>(holder - views.begin()) + ((*holder)->IsFocused() ? step : 0);

    for (; index >= 0 && index < count; index += step) {
        if (QK_View* next = views[index]->AdvanceFocus(backwards))
            return next;
    }
    return nullptr;
}
