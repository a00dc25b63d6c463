#pragma once

#include "gui/window/qk_layout_view.h"

class QK_ListView;

/// One row of a list view: a layout that holds the row's labels and controls.
class QK_ListEntry : public QK_LayoutView {
public:
    explicit QK_ListEntry(QK_ListView* list, unsigned direction = LAYOUT_ROW, int padding = DEFAULT_PADDING,
                          QK_Point margin = {})
        : QK_LayoutView(direction, padding, margin), fList(list) {}

    QK_ListView* ListView() const { return fList; }
    virtual bool IsSelected() { return fSelected; }
    virtual void DrawSelection(QK_Graphics& g);

    /// In a column, as wide as the list.
    QK_Point PreferredSize() override;
    void InitBackground() override;

    /// Headings clear it.
    bool fSelectable = true;

private:
    friend class QK_ListView;

    QK_ListView* fList;
    bool fSelected = false;
};
