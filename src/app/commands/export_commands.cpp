/*
 * Turns the current document into finished output: one rendered frame, a movie, HTML5 or an iBooks
 * widget. The handlers do nothing without a document, and those that ask for options in a dialog
 * go on only after MSG_OK. RenderFrame and ExportMovie hand their work to windows registered with
 * the main window's companions, while the HTML and iBooks handlers call the export directly and
 * pass its error to Succeeded for the warning.
 */
#include <algorithm>

#include "app/commands/command.h"
#include "app/commands/window_handlers.h"
#include "app/dialogs/anim_dlog.h"
#include "app/dialogs/export_html_dlog.h"
#include "app/dialogs/export_ibooks_dlog.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/autosave.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/web_export.h"
#include "app/view/anim_wnd.h"
#include "app/view/plix_view.h"
#include "app/view/render_wnd.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/story/playback_timing.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_screen.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"

namespace {

/// -1 when a render window does not save files of this kind.
int ImageFormatOf(const QK_Path& path) {
    const std::pair<const char*, int> formats[] = {
        {"image/png", QK_ImageIo::Format_PNG},
        {"image/jpeg", QK_ImageIo::Format_JPEG},
        {"image/x-targa", QK_ImageIo::Format_TGA},
        {"image/x-bmp", QK_ImageIo::Format_BMP},
    };
    for (const auto& [type, format] : formats) {
        if (path.Type() == type)
            return format;
    }
    return -1;
}

/// The frame with a border, no larger than suits the screen, and in the middle of it.
QK_Rect ExportWindowRect(const VexoDoc& doc, const VexoExportFormat& format) {
    constexpr int kBorder = 32;
    constexpr int kScreenMargin = 96;
    unsigned width = 0;
    unsigned height = 0;
    // The lookup fills in the size only for a preset it knows. Any other format type, or a preset
    // name without a resolution, falls back to the document's own size.
    if (!format.IsType(kExportFormatPreset) || !QK_GetPresetResolution(format.Name(), &width, &height)) {
        width = doc.Width();
        height = doc.Height();
    }

    const QK_Rect screen = QK_Screen::MainScreenSafeBounds();
    // A 1920 by 1080 frame on a 1440 by 900 screen asks for 1952 by 1112 and is cut to 1344 by
    // 804. The offset below is then 720 - 672 = 48 across and 450 - 402 = 48 down.
    QK_Rect rect(0, 0, std::min(int(width) + kBorder, screen.Width() - kScreenMargin),
                 std::min(int(height) + kBorder, screen.Height() - kScreenMargin));
    rect.OffsetBy(screen.Width() / 2 - rect.Width() / 2, screen.Height() / 2 - rect.Height() / 2);
    return rect;
}

/// False after telling the user of the error.
bool Succeeded(const std::unique_ptr<QK_Error>& error) {
    if (error)
        Warn(error->fReason);
    return !error;
}

}  // namespace

void RenderFrame(CommandContext& context) {
    if (!context.Doc())
        return;
    PlixWnd& window = context.MainWindow();
    context.fHost.DismissLayerSettings();
    if (PlixView* view = context.fHost.CurEditView())
        view->DrawViewContents();

    // The render window can be gone once DoModal or SendMessage returns, so the pointer is weak
    // and is tested again before each later use.
    WeakPtr<RenderWnd> render;
    {
        // The autosave pause and the camera view both end with this block. They cover the whole
        // modal render, but not the saving of the picture below.
        const Autosave::Pause pause(window.Autosaver());
        const ScopedValue cameraView(VexoGlobals::PlixViewMode, PLIX_VIEW_CAMERA);
        render = new RenderWnd(context.Doc(), true, &window);
        window.Companions().AddRenderWindow(render);
        render->DoModal();
    }

    // The finished picture has the keyboard, so that Escape closes it.
    if (render && render->IsFinished() && !context.Path())
        render->SetFocus();
    const int format = ImageFormatOf(context.Path());
    if (format < 0 || !render || !render->IsFinished())
        return;
    // The save messages follow one another in the order of the image format numbers, so the format
    // is simply added to the first code.
    QK_Message save(Msg::FirstSaveRender + format);
    save.Set("path", context.Path());
    render->SendMessage(&save);
    if (render)
        render->CloseWindow();
}

void ExportMovie(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!doc)
        return;
    PlixWnd& window = context.MainWindow();
    auto options = std::make_unique<VexoRenderOptions>();
    {
        const Autosave::Pause pause(window.Autosaver());
        const PlaybackTiming timing(*doc);
        if ((new AnimDlog(doc, options.get(), &window))->DoModal() != MSG_OK)
            return;
    }
    // The rectangle is worked out before the options are moved into the window. Within one call
    // the move could come first and leave a null pointer to read from.
    const QK_Rect rect = ExportWindowRect(*doc, options->fExportFormat);
    window.Companions().AddExportWindow(new AnimWnd(rect, doc, std::move(options), &window, true, false));
}

void PreviewHTML5(CommandContext& context) {
    if (context.Doc() && Succeeded(context.MainWindow().Preview().Export(*context.Doc())))
        OpenExportedHTML(HTMLPreview::Folder());
}

void ExportHTML5(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    ExportHTMLOptions options;
    if (!doc || (new ExportHTMLDlog(doc, &options, context.fHost.Window()))->DoModal() != MSG_OK)
        return;
    if (Succeeded(ExportDocumentToHTML(*doc, options, false)))
        OpenExportedHTML(options.fExportFolder);
}

void ExportIBooksWidget(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    ExportIBooksOptions options;
    // The result is not needed here. Succeeded is called for its warning.
    if (doc && (new ExportIBooksDlog(doc, &options, context.fHost.Window()))->DoModal() == MSG_OK)
        Succeeded(ExportDocumentIBooksWidget(*doc, options));
}
