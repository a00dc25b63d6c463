#pragma once

#include <memory>
#include <vector>

#include "base/io/file_replacement.h"
#include "engine/layer/base/vexo_render_options.h"
#include "gfx/image/qk_base_image.h"
#include "gui/window/qk_wnd.h"

class BackgroundRender;
class PictureView;
class QK_ProgressBar;

/// Exports a copy of a document as a movie or as picture files, showing the frames and the progress. It shows itself,
/// closes itself soon after the end, and then opens a movie.
class AnimWnd : public QK_Wnd {
public:
    /// With a `handler`, the application's host is told when the window closes.
    AnimWnd(QK_Rect rect, VexoDoc* doc, std::unique_ptr<VexoRenderOptions> options, QK_Handler* handler,
            bool adjustSize, bool menuBar);
    ~AnimWnd() override;

    /// A QuickTime movie's frames are reduced to this many pixels a side at most, keeping their proportions.
    static constexpr int kLargestQuickTimeSide = 4000;

    /// From the document's size to the one that the format and the options give.
    static void AdjustDocumentDimensions(const VexoRenderOptions& options, int& width, int& height);
    /// Whether frames larger than `kLargestQuickTimeSide` are reduced in the format.
    static bool ReducesLargeFrames(const VexoExportFormat& format);

    void HandleMessage(QK_Message* message) override;
    bool CloseOK() override;
    void OnClose() override;
    /// Escape closes the window as its close box does, asking first while the export runs.
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;

private:
    bool MakesMovie() const;
    void LayOut(QK_Point size, rgb_color background, bool menuBar);
    void Start(std::unique_ptr<VexoDoc> doc);
    void DrawFirstFrame(VexoDoc& doc);
    /// False after telling the user why.
    bool OpenMovie(VexoDoc& doc);
    void ShowProgress();
    void LabelBars();
    void ShowFinished();
    void MatchThreadBars(size_t threads);
    /// True when the job had a movie and ended without failing, so that the file at the output path is the movie it
    /// wrote, all of it or the frames before a stop. What made the job fail, if anything did, goes to `failure`.
    bool StopRender(QK_String* failure = nullptr);

    std::unique_ptr<VexoRenderOptions> fOptions;
    bool fReportsClosing;
    QK_BaseImage fPicture;
    std::unique_ptr<FileReplacement> fSoundtrack;  ///< A temporary file, never committed.
    std::unique_ptr<QK_MovieWriter> fWriter;
    std::unique_ptr<BackgroundRender> fRender;  ///< Null once the export is over.
    bool fMovieWritten = false;
    /// While the question whether to stop is open: the bars go on moving, and an export that ends meanwhile is
    /// finished once it is answered, for the window must not close under it.
    bool fAsking = false;

    std::vector<QK_ProgressBar*> fThreadBars;
    QK_ProgressBar* fMovieBar = nullptr;
    PictureView* fView = nullptr;
    unsigned fTimer = 0;
};
