/*
 * Joins the document viewport to its window: messages, mouse events and script calls arrive here
 * and go on to the navigator, picker, painter and input objects. The navigator, picker and painter
 * share one XGraphics, which Paint binds to the view's current image before it draws. A redraw
 * goes from DrawMe to Paint, directly in software or by way of OnGLDraw under OpenGL. fPainting
 * keeps one paint from starting inside another. Paint only decides which renderer is wanted; a
 * timer message makes the change later.
 */
#include "app/view/plix_view.h"

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/view_decorations.h"
#include "app/view/view_input.h"
#include "app/view/view_painter.h"
#include "base/thread/main_thread.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/render/render_job.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/window/qk_cursor.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kRedrawTick = MSG_TIMER;
constexpr int kRendererTick = MSG_SECOND_TIMER;
constexpr float kFirstRedrawSeconds = 1.0f;
constexpr float kResizeRedrawSeconds = 0.1f;
constexpr float kRendererSeconds = 0.01f;
constexpr int kEmptyCaptureSide = 32;

}  // namespace

// Members are built in the order the class declares them, so fGraphics has to stay declared ahead
// of the navigator, picker and painter, which are handed *fGraphics here.
PlixView::PlixView(QK_Rect rect, VexoDoc* doc, unsigned resizingMode, bool showFocus)
    : QK_GLView(rect.Width(), rect.Height(), resizingMode),
      fDoc(doc),
      fGraphics(std::make_unique<XGraphics>()),
      fNavigator(doc, this, *fGraphics, [this] { DrawMe(); }),
      fPicker(doc, *fGraphics),
      fPainter(std::make_unique<ViewPainter>(doc, *fGraphics)),
      fInput(std::make_unique<ViewInput>(*this, fNavigator)),
      fShowFocus(showFocus) {
    SetLocation(rect.left, rect.top);
    EnableOpenGL(VexoGlobals::OpenGLEnabled);
}

PlixView::~PlixView() = default;

void PlixView::SetCurTool(ToolScript* tool) {
    fTool = tool;
    if (!tool)
        SetCursor(nullptr);
    else
        SetCursor(tool->fCursor ? &*tool->fCursor : VexoGlobals::Curs_crosshair.get());
}

void PlixView::SetViewMode(int mode) {
    // The commands run parallel to the modes: PLIX_VIEW_DIRECTOR + 2 sends Msg::DirectorView + 2,
    // so both lists must keep the same order. A mode outside the range is ignored.
    if (mode >= PLIX_VIEW_DIRECTOR && mode <= PLIX_VIEW_PANEL)
        SendMessage(Msg::DirectorView + mode - PLIX_VIEW_DIRECTOR);
}

void PlixView::DrawMe() {
    if (!fDrawingEnabled || fPainting)
        return;
    // Until InitBackground has made the first reset, no page view is recalled here or remembered
    // below, so a framing that was never set up does not get stored. Later, a page with nothing to
    // recall is framed afresh instead.
    if (!fNeedsFirstReset && !fNavigator.RecallPageView())
        return ResetView(kFrameView);
    if (!IsGLViewValid() && fInput->ToolHasMouse())
        PaintSoon();
    else
        DrawViewContents();
    if (!IsGLViewValid())
        Refresh();
    if (!fNeedsFirstReset)
        fNavigator.RememberPageView();
}

/// OpenGL measures in points, and takes only the size from the image.
bool PlixView::AttachGraphics() {
    const QK_image* pixels = ViewImage();
    // Software draws into the image's own pixels: at a pixel scale of 2, a view of 300 by 200
    // points is attached as 600 by 400.
    const int scale = IsGLViewValid() ? 1 : PixelScaleFactor();
    const QK_image target = pixels ? pixels->View(Scaled(Bounds(), scale)) : QK_image{};
    fGraphics->AttachToImage(&target);
    fGraphics->SetViewPixelScaling(scale);
    fGraphics->SetViewMode(VIEW_MODE_VECTOR);
    fGraphics->BeginDraw();
    // Without a view image the graphics is attached to an empty one, and false tells the caller
    // that there is nothing to draw on.
    return target.IsValid();
}

void PlixView::DrawViewContents() {
    if (!IsGLViewValid())
        return Paint();
    // A paint in progress is using the graphics, so it is not attached again underneath it.
    if (!fPainting)
        AttachGraphics();  // Points are converted by the new view at once.
    TriggerGLRedraw();
}

void PlixView::OnGLDraw() {
    Paint();
}

void PlixView::PaintSoon() {
    // One queued task answers for all the calls made before the next paint.
    if (fPaintOwed)
        return;
    fPaintOwed = PostToMainThread([view = WeakPtr<PlixView>(this)] {
        // Paint clears fPaintOwed, so the task does nothing if another paint came first. The weak
        // pointer covers a view that was deleted while the task waited.
        if (!view || !view->fPaintOwed)
            return;
        // The renderer may have changed since the task was queued. OpenGL paints later, through
        // OnGLDraw, so the debt is cleared by hand here.
        if (view->IsGLViewValid()) {
            view->fPaintOwed = false;
            return view->TriggerGLRedraw();
        }
        view->Paint();
        view->Refresh();
    });
    // If the task could not be queued, the picture is painted at once rather than lost.
    if (!fPaintOwed)
        Paint();
}

void PlixView::Paint() {
    // Cleared ahead of the early return: left set, it would keep PaintSoon from queueing anything
    // again.
    fPaintOwed = false;
    if (fPainting || !AttachGraphics())
        return;
    // While this is set, DrawMe, InitBackground and a nested Paint do no drawing of their own.
    const ScopedValue painting(fPainting, true);
    AppHost& host = AppHost::Current();
    ViewPainter::Request request;
    request.fOpenGL = IsGLViewValid();
    request.fFocusFrame = fShowFocus && IsFocused();
    request.fZoomBox = fNavigator.ZoomBox();
    request.fTouches = fInput->Touches();
    request.fDrawTool = [this] { fInput->DrawTool(); };
    // Playback outranks a drag when both are going on.
    if (host.IsPlaying())
        request.fState = VexoDrawStatus::kPlaying;
    else if (fInput->IsDragging() || host.IsTimelineDragging())
        request.fState = VexoDrawStatus::kDragging;
    if (fDoc) {
        // A drag or playback changes layers from one paint to the next without an undo step for each.
        if (request.fState != VexoDrawStatus::kIdle)
            fDoc->NoteLayersEdited();
        fDoc->SetCurView(this);
    }

    // Reset before each picture, so that the value read below belongs to this one. If it gets set
    // during an OpenGL picture, fWantsOpenGL turns false and the timer leads to software; a later
    // idle picture that leaves it clear can ask for OpenGL again.
    VexoGlobals::OpenGLDrawingFailed = false;
    ReportDrawingFailure(fPainter->Paint(request));
    fWantsOpenGL = VexoGlobals::OpenGLEnabled && !VexoGlobals::OpenGLDrawingFailed && !fOpenGLUnavailable;
    // The pane cannot go while it is painting. It does not come back during a drag or playback, which would flicker.
    if (fWantsOpenGL != request.fOpenGL && (request.fOpenGL || request.fState == VexoDrawStatus::kIdle))
        StartTimer(fRendererTimer, kRendererSeconds, kRendererTick);
}

void PlixView::SwitchRenderer() {
    // This also zeroes the timer's id, without which StartTimer would refuse the next change.
    StopTimer(fRendererTimer);
    // Another paint may have changed its mind between the start of the timer and this tick.
    if (fWantsOpenGL == IsGLViewValid())
        return;
    EnableOpenGL(fWantsOpenGL);
    // When OpenGL was wanted but did not come up, this flag makes later paints settle for
    // software. Otherwise each idle paint would start the timer for another attempt.
    fOpenGLUnavailable = fWantsOpenGL && !IsGLViewValid();
    ReportOpenGLFailure();
    DrawMe();
}

void PlixView::ReportOpenGLFailure() {
    // Reading the flag also clears it, so one failure is told once, whichever view gets here
    // first.
    if (!std::exchange(OpenGLInitFailure, false))
        return;
    // This is a global: other views find it at their next paint and go over to software as well.
    VexoGlobals::OpenGLEnabled = false;
    TellUser(AppString("/Views/PlixView/OpenGLFailed1=It appears that OpenGL failed to initialize properly."),
             AppString("/Views/PlixView/OpenGLFailed2=Please make sure your graphics card drivers are up-to-date."));
}

void PlixView::ReportDrawingFailure(const std::exception_ptr& thrown) {
    // Updated on success too, so a failure after a good picture counts as new. With fail, fail,
    // good, fail, the first and the fourth are told, provided the first alert is closed by then.
    const bool failedBefore = std::exchange(fDrawingFailed, thrown != nullptr);
    // Once while the pictures fail, and not while the user is still being told: the view is drawn again and again.
    if (!thrown || failedBefore || fFailureBeingTold)
        return;
    // Not from inside a picture, which an alert's own drawing would come back into.
    fFailureBeingTold = PostToMainThread([view = WeakPtr<PlixView>(this), reason = ExceptionFailureText(thrown)] {
        TellUser(AppString("/Views/PlixView/DrawingFailed=The story could not be drawn in the view."), reason.Buffer());
        // The view may be gone by the time TellUser returns, so the pointer is tested only now.
        if (view)
            view->fFailureBeingTold = false;
    });
}

void PlixView::TellUser(const char* headline, const char* text) {
    // In a script's run from the command line the alert goes to standard error, as nobody is there to press OK.
    Warn(headline, text);
}

void PlixView::InnerDraw() {
    fPainter->DrawLayers();
}

void PlixView::DrawPreviewShape() {
    if (fDoc)
        DrawSelectionAsShape(*fGraphics, *fDoc);
}

void PlixView::CapturePixels(QK_BaseImage& image, bool cropToFrame) {
    const bool hasPixels = AttachGraphics();
    if (!hasPixels) {
        image.Initialize(kEmptyCaptureSide, kEmptyCaptureSide, 32);
        image.Clear(VexoGlobals::BackCol);
    } else if (IsGLViewValid()) {
        image.Initialize(fGraphics->Width(), fGraphics->Height(), 32);
        if (!ReadPixels(image))
            image.Clear(VexoGlobals::BackCol);
    } else {
        image.CopyFrom(fGraphics->Image());
    }

    if (hasPixels && cropToFrame && fDoc && !fDoc->IsOutsideViewEnabled()) {
        // The frame comes in points and the image is in pixels: at a scaling of 2, an edge at 10
        // is cut at 20. Under OpenGL the scaling is 1.
        const QK_Rect frame = Scaled(FrameOnScreen(*fGraphics, *fDoc), fGraphics->ViewPixelScaling());
        const QK_Rect bounds = image.Image()->Bounds();
        if (frame.IsNormal() && bounds.Contains(frame.LeftTop()) && bounds.Contains(frame.RightBottom())) {
            // This part still looks into the pixels of `image`, so it is copied out before `image`
            // is replaced.
            const QK_image part = image.View(frame);
            QK_BaseImage cropped;
            cropped.CopyFrom(&part);
            image = std::move(cropped);
        }
    }
    QK_ImageOps::SetAlpha(image, 255);
}

int PlixView::PickFace(QK_Point pt, int tolerance) {
    // Picking a face makes this the document's current view first, as painting does.
    if (fDoc)
        fDoc->SetCurView(this);
    return fPicker.Face(pt, tolerance);
}

int PlixView::QualityFlags() const {
    return fPainter->fQualityFlags;
}

void PlixView::SetQualityFlags(int flags) {
    fPainter->fQualityFlags = flags;
}

void PlixView::SetTracingImage(const char* path) {
    fPainter->SetTracingImage(path);
    TurnTracingOn(true);
}

bool PlixView::IsTracingEnabled() const {
    return fPainter->HasTracingImage();
}

void PlixView::TurnTracingOn(bool on) {
    fPainter->fTracingOn = on;
    DrawMe();
}

bool PlixView::IsTracingOn() const {
    return fPainter->fTracingOn;
}

bool PlixView::IsStereoEnabled() const {
    return fPainter->IsStereoPossible();
}

void PlixView::TurnStereoOn(bool on) {
    // Asking for stereo without a stereo separation leaves it off, but the view is still redrawn.
    fPainter->fStereoOn = on && IsStereoEnabled();
    DrawMe();
}

bool PlixView::IsStereoOn() const {
    return fPainter->fStereoOn;
}

void PlixView::StartTimer(unsigned& timer, float seconds, int code) {
    // An id of 0 means that no timer runs. Starting one that already runs neither restarts nor
    // delays it.
    if (Window() && timer == 0)
        timer = Window()->SetTimer(seconds, this, code);
}

void PlixView::StopTimer(unsigned& timer) {
    if (Window() && timer != 0)
        Window()->KillTimer(timer);
    // The id is forgotten even without a window, so the timer can be started after the view is
    // attached again.
    timer = 0;
}

void PlixView::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case kRedrawTick:
            // While a tool has the mouse or the document plays, the timer is not stopped, which
            // leaves the redraw to a later tick.
            if (fDrawingEnabled && !fInput->ToolHasMouse() && !AppHost::Current().IsPlaying()) {
                StopTimer(fRedrawTimer);
                DrawMe();
            }
            break;
        case kRendererTick: SwitchRenderer(); break;
        case MSG_INPUT_DEVICE: fInput->OnTouchFrame(*message); break;
        default: QK_GLView::HandleMessage(message);
    }
}

void PlixView::AttachedToWindow() {
    QK_GLView::AttachedToWindow();
    // The constructor turns OpenGL on without reporting, so a failure flagged by then is told
    // here.
    ReportOpenGLFailure();
    StartTimer(fRedrawTimer, kFirstRedrawSeconds, kRedrawTick);
    if (Window())
        Window()->UpdateTouchHitRects(false);
}

void PlixView::DetachedFromWindow() {
    if (Window())
        Window()->UpdateTouchHitRects(true);
    // StopTimer needs the window to kill a timer, so both are stopped before the base class
    // handles the detaching.
    StopTimer(fRedrawTimer);
    StopTimer(fRendererTimer);
    fGraphics->AttachToImage(nullptr);
    QK_GLView::DetachedFromWindow();
}

void PlixView::SetShape(int width, int height) {
    QK_GLView::SetShape(width, height);
    if (Window())
        Window()->UpdateTouchHitRects(false);
}

void PlixView::SetShapeEventless(int width, int height) {
    QK_GLView::SetShapeEventless(width, height);
    if (Window())
        Window()->UpdateTouchHitRects(false);
}

void PlixView::OnFrameChange() {
    QK_GLView::OnFrameChange();
    // Resizes that follow each other within a tenth of a second share one redraw, since a running
    // timer is left as it is.
    if (IsGLViewValid())
        StartTimer(fRedrawTimer, kResizeRedrawSeconds, kRedrawTick);
}

void PlixView::InitBackground() {
    if (!fPainting && AttachGraphics()) {
        fGraphics->Clear(VexoGlobals::BackCol);
        // The flag is already cleared when ResetView runs, so a DrawMe that the navigator makes
        // from there can recall and remember the page's view.
        if (std::exchange(fNeedsFirstReset, false))
            ResetView(kFrameView);
        else
            DrawViewContents();
    }
    QK_View::InitBackground();
}

bool PlixView::ToolHasMouse() const {
    return fInput->ToolHasMouse();
}

void PlixView::EndToolDrag() {
    fInput->EndToolDrag();
}

void PlixView::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    fInput->OnMouseDown(where, button, modifiers, message);
}

void PlixView::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    fInput->OnMouseMove(where, modifiers, message);
}

void PlixView::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    fInput->OnMouseUp(where, button, modifiers, message);
}

// A tool in the middle of a drag may hold what it has drawn so far in view pixels: the view holds still.

void PlixView::OnMouseWheel(float distance, QK_Point, unsigned modifiers, QK_Message* message) {
    if (fInput->ToolHasMouse())
        return;
    // Without a message the wheel counts as having no horizontal movement.
    fNavigator.Wheel(distance, message ? message->GetFloat("wheelHorizontalDistance") : 0, modifiers);
}

void PlixView::OnGestureMagnification(float amount, QK_Point, unsigned, QK_Message*) {
    if (!fInput->ToolHasMouse())
        fNavigator.Magnify(amount);
}
