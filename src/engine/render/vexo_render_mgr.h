#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/io/qk_path.h"
#include "engine/render/vexo_render_mgr_base.h"
#include "gfx/image/qk_base_image.h"

class FrameComposer;
class FrameFileWriter;
class QK_PsdWriter;
class VexoDoc;
class Yuv420Image;

/// Renders a range of frames on the calling thread, and writes them as numbered pictures, as layered files or into a
/// movie. One thread makes, ticks and destroys it.
class VexoRenderMgr : public VexoRenderMgrBase {
public:
    /// Is shown each finished frame, and stands in for the movie writer. It may exchange its pixels for others of the
    /// same size.
    using FrameSink = std::function<void(QK_BaseImage& frame)>;
    /// Is asked, when a frame is finished, for the frame to draw next, or none to end the job.
    using FrameSource = std::function<std::optional<int>()>;

    VexoRenderMgr();
    ~VexoRenderMgr() override;

    static void InitRenderOptions(VexoRenderOptions* options);
    /// Moves `doc` to `frame` through every frame before it, as physics and bone dynamics build each frame on the one
    /// before. A document past `frame` goes back to frame 0 (or `frame`, when that is before it) and through them
    /// again, so that the frame is drawn as a document just opened draws it. A document whose frames do not build on
    /// each other (`FramesBuildOnThoseBefore`) goes straight to `frame`, which shows the same, and so does one that
    /// carries only orders sorted by depth, when at `frame` they come out the same from any order.
    static void BringDocumentToFrame(VexoDoc& doc, int frame, bool notify);
    /// Where the bodies have put their layers at the document's frame, kept in the layers' keys as drawing them keeps
    /// it, for the layers whose physics ends after this frame. Frames after a stretch of physics, and a world built
    /// again later in the page, start from those keys; so a document that goes through frames it does not draw keeps
    /// them too.
    static void KeepPhysicsKeys(VexoDoc& doc);
    /// How many times `BringDocumentToFrame` would set `doc` to a frame on its way to `frame`, which leaves it as it
    /// was: one when it goes straight there.
    static int64_t FramesOnTheWayTo(VexoDoc& doc, int frame);
    /// Moves `doc` to `frame` for the edit view. One that carries only the orders of sorting by depth is brought there
    /// as a render brings it (`BringDocumentToFrame`), so that layers that meet there stack as they do in the exports;
    /// one whose frames carry more (physics, particles, bone dynamics, scripts) goes straight, and shows a preview of
    /// the frame, since going through every frame before it at each move would keep the window waiting.
    static void ShowFrameForEditing(VexoDoc& doc, int frame, bool notify);

    void SetOptions(VexoRenderOptions* options) override;
    /// For a share of a larger job: renders every `fFrameStep`-th frame, and numbers files from `fJobStartFrame`.
    void SetShareOfJob(VexoRenderOptions* options, FrameSink sink);
    /// For a share of a larger job whose frames are dealt as they are drawn: starts at `fStartFrame`, and then draws
    /// whatever frame `source` gives, in place of stepping through the options' range (a done list's frames must lie
    /// within the list). Kept from job to job; null steps through the range again.
    void SetFrameSource(FrameSource source) { fSource = std::move(source); }
    /// Nobody looks at the output image between frames, nor after the job: the thread that writes picture files may
    /// take a finished frame's pixels instead of copying them. Kept from job to job.
    void SetFramesUnseen(bool unseen) { fFramesUnseen = unseen; }
    /// `list[frame - firstFrame]` is set when a frame's picture has been written.
    void SetDoneList(std::atomic<bool>* list, int firstFrame);

    bool Tick() override;
    void EndRendering() override;

    int CurFrame() const override { return fCurFrame; }
    int CurMovieFrame() const override { return fMovieFrame; }
    int NumThreads() const override { return 1; }
    float PercentDone(int thread) const override;
    float PercentMovieDone() const override;

    /// One pass of one layer. False when the frame's layers are exhausted.
    bool RenderABit();
    void AddNoiseGrain();
    void NTSCColors();

private:
    enum class Eye { Both, Left, Right };

    void StartJob();
    bool PrepareFrame();
    static bool GoesStraightToFrame(VexoDoc& doc, int frame, bool leap, bool notify);
    void MoveDocumentToFrame();
    bool OpenLayeredFile();
    bool FrameFileFits() const;
    QK_String FrameFileTooLargeText() const;
    bool FinishStereoView();
    std::optional<int> NextFrame();
    void FinishFrame();
    bool FileMakesFrameStraight() const;
    void WriteFrame(bool layerFile);
    void QueueFrameFile(QK_Path path, bool wholeFrame);
    bool EndJob();
    bool Fail(QK_String reason);

    VexoRenderOptions* fOptions = nullptr;
    std::unique_ptr<FrameComposer> fComposer;
    std::unique_ptr<FrameFileWriter> fFiles;
    std::unique_ptr<QK_PsdWriter> fPsdWriter;
    std::unique_ptr<Yuv420Image> fConverted;  ///< A movie's frame, as its encoder stores it.
    QK_String fPsdPath;
    QK_BaseImage fLeftView;
    FrameSink fSink;
    FrameSource fSource;
    std::atomic<bool>* fDoneList = nullptr;
    int fDoneListStart = 0;

    bool fFramesUnseen = false;
    bool fFrameOverBlack = false;  ///< The finished frame's colours are still composited over black.
    bool fRunning = false;
    bool fStarted = false;
    bool fFramePrepared = false;
    Eye fEye = Eye::Both;
    int fCurFrame = 0;
    int fMovieFrame = 0;
    int fLayerFiles = 0;
};
