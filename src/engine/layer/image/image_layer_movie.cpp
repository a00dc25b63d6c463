/*
 * Works out which movie frame belongs to the layer's current frame, decodes it into the layer's
 * pixels and feeds single steps forward to the tracking points. CurMovieFrame may return a number
 * outside the movie; HasFrameToShow uses that to hide the picture, while ShowCurrentMovieFrame
 * clamps it. A frame is decoded when its number differs from fLastMovieFrame, so setters that
 * change how pixels are made reset that field.
 */
#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/picture_support.h"
#include "engine/layer/image/tracking_point.h"
#include "gfx/image/qk_image_ops.h"
#include "media/movie/qk_movie_reader.h"

void ImageLayer::SetReverseMovie(bool on) {
    fReverseMovie = on;
    if (!fToon.IsPreview())
        SetAudioFile(fAudioFile, on);
}

void ImageLayer::SetPersistentMovieFrames(bool first, bool last) {
    fPersistFirstFrame = first;
    fPersistLastFrame = last;
}

void ImageLayer::GetPersistentMovieFrames(bool* first, bool* last) const {
    *first = fPersistFirstFrame;
    *last = fPersistLastFrame;
}

void ImageLayer::SetAviAlpha(bool on) {
    fAviAlpha = on;
    fLastMovieFrame = kNoMovieFrame;
}

void ImageLayer::SetPremultipliedMovie(bool on) {
    fPremultipliedMovie = on;
    fLastMovieFrame = kNoMovieFrame;
}

float ImageLayer::MovieFileFps() const {
    return fMovieReader ? fMovieReader->GetFps() : 0;
}

float ImageLayer::MovieFps() const {
    return fMovieReader && fInterpretedFps > 0 ? fInterpretedFps : MovieFileFps();
}

void ImageLayer::SetMovieFps(float fps) {
    if (fMovieReader)
        fInterpretedFps = fps;
}

/// At the rounded rate a 29.97 movie would fall behind its sound by a frame every 33 seconds.
float ImageLayer::StampedMovieFps() const {
    const double exact = fMovieReader ? fMovieReader->GetExactFps() : 0;
    // Scales the chosen rate by the file's exact rate over its rounded one: 15 chosen for a file
    // of 29.97, rounded to 30, gives 14.985.
    return MovieFileFps() > 0 && exact > 0 ? MovieFps() * float(exact / MovieFileFps()) : MovieFps();
}

float ImageLayer::PlaybackRate() const {
    return MovieFileFps() > 0 ? MovieFps() / MovieFileFps() : 1;
}

int ImageLayer::CurMovieFrame() const {
    if (!fDoc || !fMovieReader)
        return SaturateToInt(int64_t{fCurFrame} - 1);

    const int layerFrame = DocToLayerFrame(fDoc->CurFrame());
    // The movie starts over at the key chosen for this frame, and a key at 0 counts as frame 1. In
    // a 24 fps document, layer frame 25 is then 24 frames or one second in, which is movie frame
    // 30 at 30 fps.
    const int restart = fJumpToFrame.GetKeyWhen(fJumpToFrame.GetClosestKeyID(layerFrame));
    const float elapsed = float(layerFrame) - float(restart != 0 ? restart : 1);
    // Before the start only the sign matters, but to a reversed loop.
    const int played = RoundToInt((elapsed > 0 ? elapsed / fDoc->Fps() : elapsed) * StampedMovieFps());

    const int count = fMovieReader->GetNumFrames();
    const bool atRest = fDoc->CurFrame() == 0 && TotalTimingOffset() == 0;
    // With 90 frames, a looping movie shows frame 10 when 100 have played. Negative numbers are
    // not wrapped, so the time before the start stays recognizable.
    int frame = atRest ? 0 : fMovieLooping && count > 0 && played > 0 ? played % count : played;
    // Of 90 frames, 0 becomes 89 and 100 becomes -11. A reversed movie thus runs out below zero,
    // where the first-frame setting holds it.
    if (fReverseMovie)
        frame = SaturateToInt(int64_t{count} - 1 - frame);

    if (frame < 0 && fPersistFirstFrame)
        return 0;
    return frame >= count && fPersistLastFrame ? count - 1 : frame;
}

int ImageLayer::MovieDuration() {
    if (!fMovieReader)
        return 0;
    const int count = fMovieReader->GetNumFrames();
    const float rate = StampedMovieFps();
    // Converts to document frames: 90 movie frames at 30 fps last 72 frames at 24 fps. A longer
    // sound extends the duration below.
    const int frames = fDoc && rate > 0 ? RoundToInt(float(count) * fDoc->Fps() / rate) : count;
    return std::max(frames, AudioLayer::LayerDuration());
}

int ImageLayer::LayerDuration() {
    return fMovieReader && !fMovieLooping ? MovieDuration() : -1;
}

// Zero means no loop, so a looping movie reports at least 1.
int ImageLayer::LoopLength() {
    return fMovieReader && fMovieLooping ? std::max(1, MovieDuration()) : 0;
}

bool ImageLayer::HasFrameToShow(const VexoDoc& doc) const {
    if (!fMovieReader)
        return true;
    const int frame = CurMovieFrame();
    // Frames before the start are hidden, except at document frame 0 of a layer without its own
    // timing offset.
    return frame < fMovieReader->GetNumFrames() && (frame >= 0 || (doc.CurFrame() == 0 && TimingOffset() == 0));
}

void ImageLayer::ShowCurrentMovieFrame() {
    if (!fMovieReader || !fImage.IsValid())
        return;
    const int layerFrame = fDoc ? DocToLayerFrame(fDoc->CurFrame()) : fCurFrame;
    if (layerFrame != fShownFrame) {
        // The old pixels must be copied before decoding overwrites them. The copy is made only
        // when there are tracking points to compare it.
        const bool kept = !fTrackingPoints.empty() && fLastMovieFrame != kNoMovieFrame &&
                          fPrevFrameImage.CopyFrom(fImage) == kResultOk;
        fPrevShownFrame = kept ? fShownFrame : kNoMovieFrame;
        fShownFrame = layerFrame;
    }

    // All frames before the start look alike, as do all after the end.
    const int frame = std::max(0, std::min(CurMovieFrame(), fMovieReader->GetNumFrames() - 1));
    if (frame != fLastMovieFrame)
        DecodeMovieFrame(frame);
}

void ImageLayer::DecodeMovieFrame(int frame) {
    // Recorded before reading, so a frame that cannot be read is not tried again at each draw.
    fLastMovieFrame = frame;
    QK_BaseImage full;
    // Decoding and the steps after it work on 32 bits. An image of another depth gets a temporary
    // one, converted at the end.
    if (fImage.PixelBits() != 32)
        full.Initialize(fImage.Width(), fImage.Height(), 32);
    QK_BaseImage& pixels = full.IsValid() ? full : fImage;
    if (!fMovieReader->ReadFrame(frame, pixels))
        return;

    // Has to come before the alpha is overwritten below, as it needs the movie's own alpha.
    if (fPremultipliedMovie)
        QK_ImageOps::UnPremultiplyAlpha(pixels);
    if (!fAviAlpha && fSourceImage.TypeFromExtension() == "video/x-msvideo")
        QK_ImageOps::SetAlpha(pixels, 255);
    if (fToonEffect)
        ApplyToonEffect(&pixels);
    if (full.IsValid())
        ConvertDepth(full, fImage);
    // BeginTexture reads this flag to send the new pixels to a texture it already holds.
    fTextureOutdated = true;
}

void ImageLayer::SetCurFrame(int docFrame) {
    SetOwnFrame(docFrame);
    // Drawing decodes the picture that it shows; of a frame on the way to another only tracking reads it.
    if (!fDoc || !fDoc->PassesThroughFrame() || !fTrackingPoints.empty())
        ShowCurrentMovieFrame();

    // Tracking compares neighbouring frames, so it runs on a step from 10 to 11 but not on a jump
    // to 20 or a step back. The last condition stops it past the movie's end, where the clamped
    // picture no longer changes.
    const bool steppedForward = fMovieReader && fImage.IsValid() && fShownFrame == fCurFrame &&
                                fPrevShownFrame == int64_t{fCurFrame} - 1 &&
                                CurMovieFrame() < fMovieReader->GetNumFrames();
    for (const auto& point : fTrackingPoints) {
        if (steppedForward)
            point->TrackPoint(fCurFrame, fImage, fPrevFrameImage);
        point->SetCurFrame(fCurFrame);
    }
    RunLayerScript();
}
