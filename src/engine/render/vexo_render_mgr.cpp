#include "engine/render/vexo_render_mgr.h"

#include <algorithm>
#include <cstdint>

#include "base/math/seeded_random.h"
#include "base/thread/main_thread.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_codes.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/physics/physics_body.h"
#include "engine/render/frame_composer.h"
#include "engine/render/frame_file_writer.h"
#include "engine/render/frame_finishing.h"
#include "engine/render/frame_history.h"
#include "engine/render/render_job.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/yuv420_image.h"
#include "media/image/psd/psd_format.h"
#include "media/image/psd/qk_psd_writer.h"
#include "media/image/qk_image_io.h"
#include "media/movie/frame_side_check.h"

namespace {

bool IsLayered(const VexoRenderOptions& options) {
    return !options.fMovieWriter && options.fExportFormat.IsEqual("Image|PSD");
}

const char* PsdBlendKey(int mode) {
    constexpr const char* kKeys[] = {"norm", "mul ", "scrn", "over", "lddg", "diff", "hue ", "sat ", "colr", "lum "};
    return kKeys[mode >= 0 && mode < std::ssize(kKeys) ? mode : BM_NORMAL];
}

}  // namespace

VexoRenderMgr::VexoRenderMgr()
    : fComposer(std::make_unique<FrameComposer>()), fFiles(std::make_unique<FrameFileWriter>()) {}

VexoRenderMgr::~VexoRenderMgr() = default;

void VexoRenderMgr::InitRenderOptions(VexoRenderOptions* options) {
    *options = VexoRenderOptions();
}

void VexoRenderMgr::SetOptions(VexoRenderOptions* options) {
    if (options)
        BeginRenderJob(*options);
    SetShareOfJob(options, nullptr);
}

void VexoRenderMgr::SetShareOfJob(VexoRenderOptions* options, FrameSink sink) {
    fOptions = options;
    fSink = std::move(sink);
    fFailure = "";
    fFiles = std::make_unique<FrameFileWriter>();  // The last job's failure stays with it.
    fRunning = options && options->fDoc;
    fStarted = false;
    fFramePrepared = false;
    fCurFrame = fMovieFrame = options ? options->fStartFrame : 0;
}

void VexoRenderMgr::SetDoneList(std::atomic<bool>* list, int firstFrame) {
    fDoneList = list;
    fDoneListStart = firstFrame;
}

float VexoRenderMgr::PercentDone(int) const {
    return fOptions ? FractionOfRange(fCurFrame, fOptions->fStartFrame, fOptions->fEndFrame) : 0;
}

float VexoRenderMgr::PercentMovieDone() const {
    return fOptions ? FractionOfRange(fMovieFrame, fOptions->fStartFrame, fOptions->fEndFrame) : 0;
}

bool VexoRenderMgr::Tick() {
    if (!fRunning)
        return false;
    if (!std::exchange(fStarted, true))
        StartJob();
    if (!std::exchange(fFramePrepared, true) && !PrepareFrame())
        return false;

    const bool renderedMore = RenderABit();
    if (!fOptions->fPictureFailure.IsEmpty())
        return Fail(fOptions->fPictureFailure);
    if (renderedMore && !fOptions->fFilePerLayer)
        return true;
    if (!FinishStereoView())
        return fRunning;
    FinishFrame();
    WriteFrame(renderedMore);
    if (Failed())
        return EndJob();
    if (renderedMore) {
        fComposer->ClearOutput();
        return true;
    }

    const std::optional<int> next = NextFrame();
    if (!next)
        return EndJob();
    fCurFrame = *next;
    fFramePrepared = false;
    return true;
}

std::optional<int> VexoRenderMgr::NextFrame() {
    if (fSource)
        return fSource();
    if (fCurFrame >= fOptions->fEndFrame || fOptions->fEndFrame - fCurFrame < fOptions->fFrameStep)
        return std::nullopt;
    return fCurFrame + fOptions->fFrameStep;
}

bool VexoRenderMgr::RenderABit() {
    return fComposer->RenderABit();
}

void VexoRenderMgr::StartJob() {
    VexoRenderOptions& options = *fOptions;
    VexoDoc& doc = *options.fDoc;
    FitBackgroundToOutput(options);
    options.fRenderStyle = doc.GlobalRenderStyle();
    if (options.fMovieWriter || IsLayered(options))
        options.fFilePerLayer = false;
    if (IsLayered(options))
        options.fFastRender = false;  // It gives a layer no picture of its own.

    const bool stereo = doc.Allow3D() && doc.StereoMode() != kStereoModeOff && doc.StereoSeparation() > 0;
    fEye = stereo && !IsLayered(options) && !options.fLayer && !options.fFilePerLayer ? Eye::Left : Eye::Both;
}

bool VexoRenderMgr::PrepareFrame() {
    fLayerFiles = 0;
    MoveDocumentToFrame();
    if (fEye != Eye::Both)
        fOptions->fDoc->SetCurrentStereoView(fEye == Eye::Left ? kStereoLeftEye : kStereoRightEye);
    if (!fComposer->Begin(*fOptions))
        return Fail(MemoryFailureText());
    if (!IsLayered(*fOptions))
        return FrameFileFits() || Fail(FrameFileTooLargeText());
    fPsdPath = InsertBeforeExtension(fOptions->fOutputPath, FrameFileNumber(*fOptions, fCurFrame));
    const int width = fOptions->fImage->Width();
    const int height = fOptions->fImage->Height();
    if (std::max(width, height) > kPsdLongestSide)
        return Fail(WriteFailureText(fPsdPath) + ": " +
                    FramesTooLargeText(width, height, {kPsdLongestSide, kPsdLongestSide}));
    return OpenLayeredFile() || Fail(FileFailureText(fPsdPath));
}

/// Whether the picture file of this frame, if it has one, holds a frame of its size.
bool VexoRenderMgr::FrameFileFits() const {
    const VexoRenderOptions& options = *fOptions;
    if (options.fMovieWriter || options.fOutputPath.IsEmpty())
        return true;
    const int side = QK_ImageIo::LongestSide(FrameFileFormat(options));
    return side == 0 || std::max(options.fImage->Width(), options.fImage->Height()) <= side;
}

QK_String VexoRenderMgr::FrameFileTooLargeText() const {
    const VexoRenderOptions& options = *fOptions;
    const QK_String path = InsertBeforeExtension(options.fOutputPath, "_" + FrameFileNumber(options, fCurFrame));
    const int side = QK_ImageIo::LongestSide(FrameFileFormat(options));
    return WriteFailureText(path) + ": " +
           FramesTooLargeText(options.fImage->Width(), options.fImage->Height(), {side, side});
}

/// Whether `doc` can go to `frame` at once; `leap` takes it there when it can.
bool VexoRenderMgr::GoesStraightToFrame(VexoDoc& doc, int frame, bool leap, bool notify) {
    // Only a step to the next frame is left to the loop below, where asking would cost more than it could save.
    const bool leaps = doc.CurFrame() > frame || int64_t{frame} - doc.CurFrame() > 1;
    if (!leaps)
        return false;
    switch (WhatFramesCarry(doc)) {
        case FrameCarry::Nothing:
            if (leap)
                doc.SetCurFrame(frame, notify);
            return true;
        case FrameCarry::DrawingOrders: return DrawingOrdersDecidedAt(doc, frame, leap, notify);
        case FrameCarry::More: break;
    }
    return false;
}

void VexoRenderMgr::KeepPhysicsKeys(VexoDoc& doc) {
    ForEachLayer(doc.Layers(), [&](VexoLayer& layer) {
        if (!layer.fPhysicsBody || layer.fPhysicsBody->IsStatic())
            return;
        // Only the last two frames of a stretch of physics are read again; a key on every frame would pile up. The
        // curve from the last to the next key bends by the key before the last, so a worker that drew neither
        // frame would draw the frames after the stretch otherwise than one that drew them, as scheduling decides.
        const int frame = layer.CurDocFrame();
        VexoLayer* const next = layer.PhysicsParent(frame + 1);
        if (next != layer.PhysicsParent(frame) || layer.PhysicsParent(frame + 2) != next) {
            QK_Matrix transform;
            layer.GetLayerTransform(layer.CurDocFrame(), &transform, &doc);
        }
    });
}

void VexoRenderMgr::BringDocumentToFrame(VexoDoc& doc, int frame, bool notify) {
    if (GoesStraightToFrame(doc, frame, true, notify))
        return;
    const int from = doc.CurFrame();
    // Only the frame reached is drawn, so the frames on the way leave out what only drawing reads, a movie's picture.
    const ScopeGuard reached([&] { doc.SetPassingThrough(false); });
    // Stepping back, bone dynamics would go on from the state of the later frame, and sorting by depth from the order
    // it left, where a document just opened starts from the stacking order.
    if (doc.CurFrame() > frame) {
        doc.SetPassingThrough(frame > 0);
        doc.SetCurFrame(std::min(frame, 0), false);
        doc.FullDepthSortAllGroups();
    }
    while (doc.CurFrame() < frame) {
        doc.SetPassingThrough(doc.CurFrame() + 1 < frame);
        doc.SetCurFrame(doc.CurFrame() + 1, false);
        // Frames on the way keep the keys that drawing them would, so a frame shows the same whatever came before.
        KeepPhysicsKeys(doc);
    }
    // Only the frame reached is shown, so only it is announced: the stop point panels, which follow the frame, would
    // otherwise show every frame on the way.
    if (notify && doc.CurFrame() != from)
        doc.Notify(QK_Message(NOTIFY_FRAME_CHANGED));
}

int64_t VexoRenderMgr::FramesOnTheWayTo(VexoDoc& doc, int frame) {
    if (doc.CurFrame() == frame)
        return 0;
    if (GoesStraightToFrame(doc, frame, false, false))
        return 1;
    // Back to frame 0, or to `frame` when that lies before it, and on from there.
    if (doc.CurFrame() > frame)
        return 1 + std::max(0, frame);
    return int64_t{frame} - doc.CurFrame();
}

void VexoRenderMgr::ShowFrameForEditing(VexoDoc& doc, int frame, bool notify) {
    // The next frame is sorted from this one's orders by either road.
    const bool next = int64_t{frame} - doc.CurFrame() == 1;
    if (!next && doc.CurFrame() != frame && WhatFramesCarry(doc) == FrameCarry::DrawingOrders)
        BringDocumentToFrame(doc, frame, notify);
    else
        doc.SetCurFrame(frame, notify);
}

void VexoRenderMgr::MoveDocumentToFrame() {
    BringDocumentToFrame(*fOptions->fDoc, fCurFrame, QK_IsMainThread());
}

bool VexoRenderMgr::OpenLayeredFile() {
    fPsdWriter = std::make_unique<QK_PsdWriter>();
    if (fPsdWriter->Open(fPsdPath) != 0)
        return false;
    fOptions->fPsdWriter = fPsdWriter.get();
    fPsdWriter->WriteHeader(fOptions->fImage->Width(), fOptions->fImage->Height());
    for (VexoLayer* layer : fComposer->Layers()) {
        layer->SetCurFrameFromDoc(fOptions->fDoc);
        fPsdWriter->WriteLayerInfo(layer->Name(), PsdBlendKey(layer->BlendingMode()),
                                   RoundToByte(layer->fAlpha.value * 255));
    }
    return true;
}

/// True when the image now holds the whole frame.
bool VexoRenderMgr::FinishStereoView() {
    if (fEye == Eye::Both)
        return true;
    QK_BaseImage& image = *fOptions->fImage;
    if (fEye == Eye::Left) {
        fEye = Eye::Right;
        fFramePrepared = false;
        return fLeftView.CopyFrom(image) != 0 && Fail(MemoryFailureText());
    }
    VexoDoc& doc = *fOptions->fDoc;
    const bool transparent = fOptions->fTransparentBackground;
    CombineStereoViews(fLeftView, image, doc.StereoMode(), transparent ? rgb_color{} : doc.BackCol(), transparent);
    doc.SetCurrentStereoView(kStereoOff);
    fEye = Eye::Left;
    return true;
}

void VexoRenderMgr::FinishFrame() {
    fFrameOverBlack = fOptions->fTransparentBackground && FileMakesFrameStraight();
    if (fOptions->fTransparentBackground && !fFrameOverBlack)
        QK_ImageOps::PrepForBlackAlpha(*fOptions->fImage);
    // A frame laid on the background is opaque; its alpha is the layers' coverage, which the Targa writer keeps and
    // other readers show as see-through, letting the background through twice.
    if (!FramesKeepAlpha(*fOptions) && !fOptions->fOutputPath.IsEmpty() &&
        FrameFileFormat(*fOptions) == QK_ImageIo::Format_TGA)
        QK_ImageOps::SetAlpha(fOptions->fImage->Image(), 255);
    if (fOptions->fDoc->NoiseGrain() > 0)
        AddNoiseGrain();
    if (fOptions->fNTSCSafe)
        NTSCColors();
}

/// Whether the frame goes to a PNG file alone, as it is when finished: the file's encoder then makes its colours
/// straight as it goes.
bool VexoRenderMgr::FileMakesFrameStraight() const {
    const VexoRenderOptions& options = *fOptions;
    return fFramesUnseen && !fSink && !options.fMovieWriter && !fPsdWriter && !options.fOutputPath.IsEmpty() &&
           FrameFileFormat(options) == QK_ImageIo::Format_PNG && options.fDoc->NoiseGrain() <= 0 && !options.fNTSCSafe;
}

void VexoRenderMgr::AddNoiseGrain() {
    SeededRandom random(uint32_t(fCurFrame) + 1);
    QK_ImageOps::AddNoise(*fOptions->fImage, fOptions->fDoc->NoiseGrain(), true, random);
}

void VexoRenderMgr::NTSCColors() {
    LimitToStudioRange(*fOptions->fImage);
}

void VexoRenderMgr::WriteFrame(bool layerFile) {
    VexoRenderOptions& options = *fOptions;
    bool queued = false;  // The writer marks the frame done when its file is in place.
    if (options.fMovieWriter) {
        if (!fSink)
            fFailure = AddMovieFrame(options, *options.fImage, fConverted);
        ++fMovieFrame;
    } else if (fPsdWriter) {
        if (!fPsdWriter->EndLayers(*options.fImage->Image()))
            fFailure = FileFailureText(fPsdPath);
        options.fPsdWriter = nullptr;
        fPsdWriter.reset();
    } else if (!options.fOutputPath.IsEmpty() && layerFile == options.fFilePerLayer) {
        const QK_String layerNumber = layerFile ? QK_String::StringWithFormat("_%03d", ++fLayerFiles) : QK_String();
        const QK_String numbers = layerNumber + "_" + FrameFileNumber(options, fCurFrame);
        QueueFrameFile(InsertBeforeExtension(options.fOutputPath, numbers), !layerFile);
        queued = !layerFile;
    }

    if (layerFile || Failed())
        return;
    if (fDoneList && !queued)
        fDoneList[fCurFrame - fDoneListStart] = true;
    if (fSink)
        fSink(*options.fImage);
}

/// Leaves the frame to the writer's thread, whose failures show at the next frame.
void VexoRenderMgr::QueueFrameFile(QK_Path path, bool wholeFrame) {
    std::atomic<bool>* done = wholeFrame && fDoneList ? &fDoneList[fCurFrame - fDoneListStart] : nullptr;
    const auto written = [done] {
        if (done)
            *done = true;
    };
    // A frame shown after it is written must stay.
    QK_BaseImage& frame = *fOptions->fImage;
    const int format = FrameFileFormat(*fOptions);
    // Nothing is drawn over the job's last frame, whose frame comes from the range, not from a source.
    const bool last = wholeFrame && !fSource && !NextFrame();
    const bool queued = !fFramesUnseen || fSink ? fFiles->Write(std::move(path), frame, format, written)
                        : last ? fFiles->TakeLast(std::move(path), frame, format, fFrameOverBlack, written)
                               : fFiles->Take(std::move(path), frame, format, fFrameOverBlack, written);
    if (!queued)
        fFailure = fFiles->Failure();
    else if (fFiles->TookPixels())
        fComposer->SetOutputTouchedElsewhere();
}

void VexoRenderMgr::EndRendering() {
    if (fRunning)
        EndJob();
}

/// Answers false, which is what `Tick` then says.
bool VexoRenderMgr::EndJob() {
    fRunning = false;
    fFiles->Finish();
    if (!Failed())
        fFailure = fFiles->Failure();
    fComposer->Abandon();
    fPsdWriter.reset();
    fOptions->fPsdWriter = nullptr;
    delete std::exchange(fOptions->fAuxGraphics, nullptr);
    if (fEye != Eye::Both)
        fOptions->fDoc->SetCurrentStereoView(kStereoOff);
    return false;
}

bool VexoRenderMgr::Fail(QK_String reason) {
    fFailure = std::move(reason);
    return EndJob();
}
