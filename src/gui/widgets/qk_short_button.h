#pragma once

#include "gui/widgets/pressable_widget.h"

/// A push button no higher than a text field, with only a label.
class QK_ShortButton : public PressableWidget {
public:
    QK_ShortButton(const char* label, int message, int minWidth = 0, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// Shows at the next redraw; the size stays.
    void SetLabel(const char* label) { fLabel = label; }
    void RedrawMe(QK_Graphics* g) override;

protected:
    void OnClick(unsigned) override { SendMessage(fMessage); }

private:
    QK_String fLabel;
    int fMessage;
};
