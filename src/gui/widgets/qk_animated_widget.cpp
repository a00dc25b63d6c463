#include "gui/widgets/qk_animated_widget.h"

#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/widget_paint.h"

QK_AnimatedWidget::QK_AnimatedWidget(float frameRate, bool startsWhenAttached, bool drawsOffscreen,
                                     bool hasTransparency, unsigned resizingMode)
    : QK_BaseWidget(hasTransparency, resizingMode),
      fFrameRate(frameRate),
      fStartsWhenAttached(startsWhenAttached),
      fDrawsOffscreen(drawsOffscreen),
      fHasTransparency(hasTransparency) {}

template <class Step>
void QK_AnimatedWidget::WithFrameGraphics(Step step) {
    if (!fFrameImage.IsValid()) {
        step(ViewGraphics());
        return;
    }
    fFrameImage.Initialize(Width(), Height(), 32);
    QK_Graphics graphics(fFrameImage);
    graphics.BeginDraw();
    step(&graphics);
}

void QK_AnimatedWidget::Start() {
    if (IsRunning() || (fDrawsOffscreen && !fFrameImage.IsValid()) || !fTimer.Start(Window(), 1 / fFrameRate))
        return;
    fFrameNumber = 0;
    fMeasuredFrameRate = fFrameRate;
    WithFrameGraphics([this](QK_Graphics* g) { BeginAnimation(g); });
    fStopwatch.Start();
}

void QK_AnimatedWidget::Stop() {
    if (!IsRunning())
        return;
    fTimer.Stop();
    WithFrameGraphics([this](QK_Graphics* g) { StopAnimation(g); });
}

void QK_AnimatedWidget::NextFrame() {
    const float seconds = fStopwatch.ElapsedTime();
    WithFrameGraphics([&](QK_Graphics* g) { DrawFrame(g, fFrameNumber, seconds, fMeasuredFrameRate); });
    ShowFrame();
    ++fFrameNumber;
    if (const float elapsed = fStopwatch.ElapsedTime(); elapsed > 0)
        fMeasuredFrameRate = fFrameNumber / elapsed;
}

void QK_AnimatedWidget::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_TIMER)
        NextFrame();
    else
        QK_BaseWidget::HandleMessage(message);
}

void QK_AnimatedWidget::AttachedToWindow() {
    QK_BaseWidget::AttachedToWindow();
    if (fStartsWhenAttached)
        Start();
}

void QK_AnimatedWidget::DetachedFromWindow() {
    Stop();
    QK_BaseWidget::DetachedFromWindow();
}

void QK_AnimatedWidget::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_BaseWidget::OnResize(oldSize, newSize);
    if (fDrawsOffscreen)
        fFrameImage.Initialize(newSize.x, newSize.y, 32);
}

void QK_AnimatedWidget::RedrawMe(QK_Graphics* g) {
    if (fHasTransparency)
        PaintImage(g, fFrameImage, {});
    else
        g->Blit(fFrameImage, 0, 0);
}
