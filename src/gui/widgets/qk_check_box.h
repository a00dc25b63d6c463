#pragma once

#include "gui/widgets/marked_widget.h"

/// A switch that a click flips: a box with a tick and a label, or an image that fades while it is off.
class QK_CheckBox : public MarkedWidget {
public:
    QK_CheckBox(const char* label, int message, unsigned resizingMode = FOLLOW_LEFT_TOP, const char* toolTip = nullptr);
    /// The image stays the caller's.
    QK_CheckBox(const QK_image* image, int message, unsigned resizingMode = FOLLOW_LEFT_TOP,
                const char* toolTip = nullptr);

    void SetValue(bool value);
    void RedrawMe(QK_Graphics* g) override;

protected:
    void OnClick(unsigned modifiers) override;

private:
    const QK_image* fImage = nullptr;
};
