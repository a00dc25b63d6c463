#pragma once

#include "gui/widgets/qk_base_widget.h"

/// A titled frame around one child, usually a layout.
class QK_Box : public QK_BaseWidget {
public:
    explicit QK_Box(const char* title, unsigned resizingMode = FOLLOW_LEFT_TOP);

    QK_Point PreferredSize() override;
    void DoLayout() override;
    void DoReLayout() override;
    void RedrawMe(QK_Graphics* g) override;

private:
    QK_View* OnlyChild() const { return CountChildren() == 1 ? GetChild(0) : nullptr; }
    /// What the box is larger than its child.
    QK_Point BorderSize() const;
    void PlaceChild();

    QK_String fTitle;
};
