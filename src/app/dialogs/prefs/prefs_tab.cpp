/*
 * Starts a page with an empty padded column for derived constructors.
 */
#include "app/dialogs/prefs/prefs_tab.h"

#include "gui/window/qk_layout_view.h"

PrefsTab::PrefsTab(QK_Dialog& dialog)
    : fDialog(dialog), fPage(new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING})) {}
