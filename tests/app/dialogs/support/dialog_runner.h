#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/synthetic_input.h"

template <class View>
void CollectViews(QK_View* view, std::vector<View*>& found) {
    if (auto* match = dynamic_cast<View*>(view))
        found.push_back(match);
    for (int index = 0; index < view->CountChildren(); ++index)
        CollectViews(view->GetChild(index), found);
}

/// The views of a kind in a layer or view, in the order of the tree: the order in which a dialog adds them.
template <class View>
std::vector<View*> ViewsOf(const QK_Layer& layer) {
    std::vector<View*> found;
    for (int index = 0; index < layer.CountChildren(); ++index)
        CollectViews(layer.GetChild(index), found);
    return found;
}

template <class View>
std::vector<View*> ViewsOf(QK_View* view) {
    std::vector<View*> found;
    CollectViews(view, found);
    return found;
}

/// Runs the dialog; `work` acts on it from inside its loop and must end it, as with PressKey(&window, KEY_RETURN).
inline int RunModal(QK_Dialog* dialog, std::function<void(QK_Wnd&)> work) {
    WhenModal(std::move(work));
    return dialog->DoModal();
}

/// Replaces the field's text as typing does.
inline void Retype(QK_TextControl* field, std::string_view text) {
    Click(field);
    field->SelectAll();
    TypeText(field->Window(), text);
}
