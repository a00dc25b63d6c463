#pragma once

#include "gfx/image/qk_base_image.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_view.h"

class QK_Font;

/// The base of every control: a view that draws itself in RedrawMe and reports to its owner with a message code.
///
/// What the user does sets the value-changed flag, redraws and then sends the message. A setter only redraws. Any
/// message may delete the widget, so sending comes last.
class QK_BaseWidget : public QK_View {
public:
    /// A widget that keeps its background is erased before every RedrawMe. The others must paint all their pixels.
    explicit QK_BaseWidget(bool keepsBackground, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// These go to the handler, or without one up the tree of views. The code 0 is never sent.
    void SendMessage(int what) override;
    void SendMessage(QK_Message* message) override;
    void SetHandler(QK_Handler* handler) { fHandler = handler; }
    QK_Handler* Handler() const { return fHandler; }

    /// Null is the regular font. Nothing is redrawn.
    void SetFont(QK_Font* font);
    QK_Font* Font() const { return fFont; }

    /// Whether the user has changed the value. Only the owner clears it.
    virtual void SetValueChanged(bool changed) { fValueChanged = changed; }
    virtual bool HasValueChanged() { return fValueChanged; }

    void Redraw(bool refresh = true);
    /// The context has the widget's font, and a pen of width 1. See widget_paint.h.
    virtual void RedrawMe(QK_Graphics*) {}

    void InitBackground() override;
    void OnResize(QK_Point oldSize, QK_Point newSize) override;
    void OnEnable(bool enabled) override;

    /// A length that is meant for a font height of 11, at the height of the regular font.
    static int ScaledToFont(float length);
    /// Of a control with one line of text.
    static int BaseWidgetHeight();
    static int WidgetHeight() { return BaseWidgetHeight(); }
    static int BigCornerRadius();
    static int SmallCornerRadius();
    static int TinyCornerRadius();

    enum : int { kStandardStyle = 0, kShadowedStyle = 1 };
    static inline int gDrawingStyle = kStandardStyle;
    /// From 0 to 1.
    static inline float gWidgetRoundness = 0;
    /// The shadow under the text of widgets; there is none below a blur of 1.
    static inline int gTextBlur = -1;
    static inline int gTextBlurOpacity = 128;

protected:
    /// For OnMouseMove: offers the text of SetToolTip while the pointer is over the widget with no button held.
    void OfferToolTip(QK_Point where);
    /// Whether a move to this point is the free pointer resting on the widget.
    bool IsHovering(QK_Point where) const;
    /// The end of a change by the user: sets the value-changed flag, redraws, and sends the code.
    void ReportChange(int what);
    /// The height of a one-line control in a font that its owner may have chosen.
    static int HeightForFont(const QK_Font* chosenFont);

private:
    QK_Point HiddenPixels() const;

    QK_Font* fFont;
    QK_Handler* fHandler = nullptr;
    bool fValueChanged = false;
    bool fKeepsBackground;
    QK_BaseImage fBackground;  ///< In device pixels.
};
