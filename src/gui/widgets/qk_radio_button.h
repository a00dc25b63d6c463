#pragma once

#include "gui/widgets/marked_widget.h"

/// One choice of several. The radio buttons that share a parent view form a group.
class QK_RadioButton : public MarkedWidget {
public:
    QK_RadioButton(const char* label, int message, unsigned resizingMode = FOLLOW_LEFT_TOP)
        : MarkedWidget(label, message, resizingMode) {}

    /// Checking one unchecks the others.
    void SetValue(bool value);
    void UncheckSiblings();

    void HandleMessage(QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

protected:
    void OnClick(unsigned modifiers) override;
};
