#pragma once

#include <vector>

#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_dialog.h"

/// The dialog in which a colour is chosen: by hue, saturation and lightness, by its bytes, or in hexadecimal.
/// OK sends the handler a message with the colour under "color".
class QK_ColorPicker : public QK_Dialog {
public:
    QK_ColorPicker(rgb_color color, bool allowAlpha, QK_Handler* handler, int message, QK_Wnd* owner);

    /// Reports every change, and the starting colour after Cancel.
    void SetContsantMessages(bool constant) { fConstantMessages = constant; }

    // Each takes a point of the dialog, which may lie outside its area.
    void ShadeFromPoint(QK_Point where);
    void HueFromPoint(QK_Point where);
    void AlphaFromPoint(QK_Point where);

    // Painting (qk_color_picker_drawing.cpp). A marker goes over its image, and puts that on the screen.
    void UpdateShadeImage();
    void UpdateHueImage();
    void UpdateAlphaImage();
    void UpdateSampleImage();
    void DrawShadeSlider();
    void DrawHueSlider();
    void DrawAlphaSlider();
    void DrawOutline(QK_Rect rect);

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void InitBackground() override;
    void UpdateData(bool save) override;
    bool ValidateData() override;
    void OnEndDialog(int code) override;

    // Empty views whose areas the picker paints.
    QK_View* fShadeView = nullptr;
    QK_View* fHueView = nullptr;
    QK_View* fAlphaView = nullptr;  ///< Null without alpha.
    QK_View* fSampleView = nullptr;
    /// Red, green, blue and perhaps alpha.
    std::vector<QK_TextControl*> fByteFields;
    QK_TextControl* fHexField = nullptr;

private:
    void AddAreas(QK_LayoutView* layout, bool allowAlpha);
    void AddFields(QK_LayoutView* layout, bool allowAlpha);
    void FocusHexField();
    void ShowBytes();
    void ShowHex();
    void TakeColor(rgb_color color);
    void TakeShade(hsv_color shade);
    void FollowDrag(QK_Point where);
    void PaintAreas();
    void ShowChange();
    void SendColor(rgb_color color);

    rgb_color fColor;
    rgb_color fStartColor;
    hsv_color fShade;  ///< Keeps the hue while the colour is grey.
    QK_Handler* fHandler;
    int fMessage;
    bool fConstantMessages = false;
    QK_View* fDraggedView = nullptr;
};
