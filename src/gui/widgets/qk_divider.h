#pragma once

#include "gui/widgets/qk_base_widget.h"

/// A groove between groups of controls. Give it ALIGN_FILL, and the layout stretches it.
class QK_Divider : public QK_BaseWidget {
public:
    explicit QK_Divider(bool vertical, unsigned resizingMode = FOLLOW_LEFT_TOP);

    void RedrawMe(QK_Graphics* g) override;

private:
    bool fVertical;
};
