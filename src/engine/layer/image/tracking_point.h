#pragma once

#include "base/math/qk_point.h"
#include "base/math/qk_vector2.h"
#include "engine/anim/anim_vec2.h"

class RecordIo;
struct QK_image;
class QK_Rect;

/// Follows a small patch of a movie from frame to frame, and keys its position as it goes.
/// Positions are the movie's pixels, from its top left corner; frames are layer frames.
class TrackingPoint {
public:
    /// How far past its start a point is tracked when nothing limits it.
    static constexpr int kEndlessFrames = 1000000;

    explicit TrackingPoint(int startFrame);

    const char* Name() const { return fName; }
    /// Drops double quotes.
    void SetName(const char* name);
    int StartFrame() const { return fStartFrame; }
    int LastTrackedFrame() const { return fLastTrackedFrame; }
    bool IsLost() const { return fLost; }
    /// Of the last step, as DiffImages measures it; -1 before the first.
    float MatchError() const { return fMatchError; }

    void SetCurFrame(int frame) { fAnimPos.SetCurFrame(frame); }
    /// Starts from the channel's current value, and clears the old track up to the next place where one was begun.
    void BeginTracking(int frame, const QK_image* image);
    /// Only the frame after the last tracked one can be tracked.
    bool WillTrackFrame(int frame) const;
    void TrackPoint(int frame, const QK_image* current, const QK_image* previous);

    /// The mean difference of the colour channels of two windows of one size. `weights` has an entry for each row and
    /// column; null weighs them alike.
    static float DiffImages(const QK_image* a, const QK_Rect& windowA, const QK_image* b, const QK_Rect& windowB,
                            const float* weights);

    bool Load(QK_IoStream* stream);
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer);

    int fCompareRadius = 8;  ///< The patch reaches this far from its centre.
    int fSearchRadius = 16;
    int fLastFrame;
    bool fSelected = false;
    AnimVec2 fAnimPos;  ///< Linear keys mark where tracking was begun.

private:
    struct Match {
        QK_Point fPosition;
        float fError;
    };

    void Transfer(RecordIo& io);
    Match Search(const QK_image* current, const QK_image* previous) const;
    bool IsPlausible(QK_Point position) const;
    void DriftAway(int frame);

    QK_String fName;
    bool fTracking = false;
    bool fLost = false;
    int fStartFrame;
    int fLastTrackedFrame = -kEndlessFrames;
    int fLastUpdateFrame = 0;  ///< The frame of fLastPoint.
    QK_Point fStartPoint;
    QK_Point fCurrentPoint;
    QK_Point fLastPoint;   ///< Its patch in the previous frame is what the search looks for.
    QK_Vector2 fVelocity;  ///< Pixels a frame.
    float fMatchError = -1;
};
