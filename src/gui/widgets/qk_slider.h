#pragma once

#include "gui/widgets/range_widget.h"

/// A thumb that is dragged along a track, over the range 1 to 10 at first. The minimum is at the left or the top.
class QK_Slider : public RangeWidget {
public:
    QK_Slider(int length, bool vertical, bool showTicks, int message, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// Clamps and snaps, as letting go of the thumb does.
    void SetValue(int value);
    void SetDefaultValue(int value) { fDefaultValue = Clamped(value); }
    int DefaultValue() const { return fDefaultValue; }
    /// With Option held, every value becomes the default.
    void SetSnapToDefault(bool snap) { fSnapsToDefault = snap; }
    /// Whether the message is sent during a drag, as it is at first, or only at its end.
    void SetConstantMessages(bool constant) { fConstantMessages = constant; }
    void SetFatSlider(bool fat) { fIsFat = fat; }

    void SetShowTicks(bool show);
    bool GetShowTicks() const { return fShowsTicks; }
    /// Only ticks that show are snapped to: always, or else while Option is held.
    void SetSnapToTicks(bool snap);
    bool GetSnapToTicks() const { return fSnapsToTicks; }
    /// The number of intervals; 0 or less is one for each unit.
    void SetNumTicks(int count) { fNumTicks = count; }
    int GetNumTicks() const { return fNumTicks; }

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    /// In units of the value.
    double TickStep() const;
    int Snapped(int value) const;
    void FollowPointer(QK_Point where);

    /// Oriented. The thumb's middle runs from one end of it to the other.
    QK_Rect TrackBand() const;
    void PaintTicks(QK_Graphics* g) const;
    void PaintTrack(QK_Graphics* g) const;
    void PaintFatTrack(QK_Graphics* g) const;
    void PaintThumb(QK_Graphics* g) const;

    const int fHalfThumb = BaseWidgetHeight() / 2;
    int fDefaultValue = 1;
    int fNumTicks = 0;
    bool fShowsTicks;
    bool fConstantMessages = true;
    bool fIsFat = false;
    bool fSnapsToTicks = false;
    bool fSnapsToDefault = false;
};
