#pragma once

#include "base/thread/qk_stopwatch.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/widget_timer.h"

/// A widget that changes by itself: while it runs, a timer calls DrawFrame and then redraws it.
class QK_AnimatedWidget : public QK_BaseWidget {
public:
    /// With `drawsOffscreen`, frames are drawn into an image of the widget's own, which RedrawMe shows.
    QK_AnimatedWidget(float frameRate, bool startsWhenAttached, bool drawsOffscreen, bool hasTransparency,
                      unsigned resizingMode);

    /// Does nothing outside a window. Leaving the window stops the widget.
    void Start();
    void Stop();
    bool IsRunning() const { return fTimer.IsRunning(); }

    // The context is null for a widget that draws into its view while none of that shows.
    virtual void BeginAnimation(QK_Graphics*) {}
    virtual void DrawFrame(QK_Graphics*, int /*frame*/, float /*seconds*/, float /*measuredFrameRate*/) {}
    virtual void StopAnimation(QK_Graphics*) {}
    /// Shows the frame just drawn; by drawing the whole widget again, unless a widget knows what little changed.
    virtual void ShowFrame() { Redraw(); }

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void OnResize(QK_Point oldSize, QK_Point newSize) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    template <class Step>
    void WithFrameGraphics(Step step);
    void NextFrame();

    float fFrameRate;
    bool fStartsWhenAttached;
    bool fDrawsOffscreen;
    bool fHasTransparency;
    WidgetTimer fTimer{this};
    int fFrameNumber = 0;
    float fMeasuredFrameRate = 0;
    QK_BaseImage fFrameImage;
    QK_Stopwatch fStopwatch;
};
