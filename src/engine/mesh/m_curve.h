#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/math/curve_spacing.h"
#include "base/math/qk_vector2.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "base/util/slab_store.h"
#include "engine/anim/anim_val.h"

class LayerDirectory;
class M_Mesh;
class M_Point;
class QK_IoStream;
class VexoDocReader;
class VexoDocWriter;
class VexoLayer;

/// The usual curvatures: a handle is this fraction of its segment's chord.
inline constexpr float SMOOTH = 0.3f;
inline constexpr float PEAKED = 0.001f;

/// How a mesh derives the direction of its handles.
enum CurveInterpretationCode : int {
    CURVE_INTERP_LEGACY = 0,  ///< Along the chord between a point's neighbours.
    CURVE_INTERP_V7 = 1,      ///< Between the directions into and out of the point, weighted by their lengths.
};

/// The start, the two handles and the end of a cubic Bezier segment.
using BezierControls = std::array<QK_Vector2, 4>;

/// One end of a segment of a curve, as far as its handle depends on it.
struct CurveSegmentEnd {
    QK_Vector2 position;
    QK_Vector2 beyond;  ///< The next point away from the segment. Meaningless at a loose end.
    float curvature = 0;
    bool loose = false;  ///< The first or last point of an open curve.
};

/// The controls of the segment from `start` to `end` of a curve that has more than two points, as a mesh of the
/// interpretation given draws it. A curve of two points is straight.
BezierControls CurveSegmentControls(const CurveSegmentEnd& start, const CurveSegmentEnd& end, int interpretation,
                                    bool rawHandles);

/// A chain of cubic Bezier segments through points of a mesh. Segment s joins positions s and s + 1.
///
/// With `rawHandles` the handles are exactly the curvature times the chord, as drawing wants them. Without it, handles
/// at corners are stretched so that the segment has a usable direction and an even pace.
class M_Curve {
public:
    static constexpr int kDefaultProfileRepeat = 16;

    M_Curve();
    ~M_Curve();
    M_Curve(const M_Curve&) = delete;
    M_Curve& operator=(const M_Curve&) = delete;

    int GetNumPoints() const { return static_cast<int>(fNodes.size()); }
    int GetNumSegments() const { return fClosed || fNodes.empty() ? GetNumPoints() : GetNumPoints() - 1; }
    /// In these three the position wraps. An empty curve gives null, or -1.
    M_Point* GetPoint(int position) const;
    int GetPointID(int position) const;
    AnimVal* GetCurvature(int position);
    float GetCurvature(int position, int frame) const;
    void SetCurvature(int position, float curvature, int frame);
    /// Gives `visit` each position's curvature in order, without GetCurvature's wrapping: setting the frame visits
    /// them all.
    template <class Visit>
    void ForEachCurvature(const Visit& visit) {
        for (const Node& node : fNodes)
            visit(node.curvature.get());
    }
    /// Whether the curve is open and `position` is its first or last.
    bool IsLooseEnd(int position) const { return !fClosed && (position == 0 || position == GetNumPoints() - 1); }

    /// Whether the segment's stroke is drawn.
    bool IsSegmentOn(int segment) const;
    void SetSegmentOn(int segment, bool on);
    bool IsPointOnSegment(int pointID, int segment) const;
    /// The current widths of the segment's ends times `scale`, never below 0.
    void GetSegmentWidths(int segment, float* start, float* end, float scale) const;

    bool IsSelected() const;
    bool IsPartiallySelected() const;
    void SelectCurvePoints();
    void DeselectCurvePoints();
    bool IsSegmentSelected(int segment) const;  ///< Both ends are.
    bool IsSegmentHidden(int segment) const;    ///< Either end is.
    bool IsSegmentDeadEnd(int segment) const;   ///< Either end is.

    // Geometry. Segment indices wrap; an empty curve gives the origin.
    BezierControls ControlPoints(int segment, bool rawHandles) const;
    /// From the keyed positions at `frame`, before bones, and the current curvatures.
    BezierControls ControlPointsUntransformed(int segment, int frame, bool rawHandles) const;
    void GetControlPoints(int segment, QK_Vector2* four, bool rawHandles) const;
    void GetControlPointsUntransformed(int segment, QK_Vector2* four, int frame, bool rawHandles) const;
    /// The form for scripts: it checks the segment, and never gives raw handles.
    void GetControlPoints(int segment, QK_Vector2* start, QK_Vector2* outHandle, QK_Vector2* inHandle, QK_Vector2* end,
                          bool ignored = false) const;
    QK_Vector2 PointOnSegment(int segment, float t, bool rawHandles = false) const;
    QK_Vector2 ClosestPointOnSegment(int segment, QK_Vector2 position, bool rawHandles = false) const;
    /// The point of the segment's chord nearest `position`, with the colour and strength that the ends give it.
    QK_Vector2 ClosestColorOnSegment(int segment, QK_Vector2 position, rgb_color& color, float& strength,
                                     rgb_color base, bool ignored = false) const;

    // Arc length. Lengths are kept until `PurgeLength`, or a point is added or removed: moving points is not noticed.
    float SegmentLength(int segment);
    float CurveLength();
    void PurgeLength() { fLength = kStaleLength; }
    QK_Vector2 GetPercentLocation(float fraction, bool rawHandles = false);
    /// Not normalised.
    QK_Vector2 GetPercentTangent(float fraction, bool rawHandles = false);
    /// Where the segment starts and ends, as fractions of the curve's length.
    void GetSegmentRange(int segment, float* start, float* end);

    /// Links to a curve of `layer`, which `layers` knows, or of this curve's own mesh when `layer` is null.
    void SetProfileCurve(VexoLayer* layer, M_Curve* curve, const LayerDirectory* layers);
    /// The open curve that the link leads to, or null.
    M_Curve* GetProfileCurve(const LayerDirectory* layers);
    /// After `group` was copied: links to the copy of the profile's layer, when the group holds one.
    void UpdateProfileCurve(VexoLayer* group, const LayerDirectory& layers);

    /// Makes room for `extra` more points.
    void ExpandPointList(int extra);
    /// Inserts a point of the mesh and keeps the points' memberships in step. The shapes are the caller's concern.
    void AddPoint(M_Point* point, int position, int frame);
    /// Removes a position. Memberships and shapes are the caller's concern.
    void DeletePoint(int position);

    /// `pointBase` is added to the point IDs read; the mesh checks them.
    bool Load(QK_IoStream* stream, int pointBase);
    /// When the stream's context holds a `LayerDirectory`, the ID of the profile's layer is brought up to date.
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer) const;

    bool fClosed = false;
    int fProfileRepeat = kDefaultProfileRepeat;
    AnimVal fStartPercent;  ///< The stroke is drawn between these two fractions of the length.
    AnimVal fEndPercent;
    M_Curve* fCachedProfileCurve = nullptr;  ///< As of the last `M_Mesh::CacheProfileCurves`.
    M_Mesh* fMesh = nullptr;

    int fProfileLayerID = -1;  ///< The absolute ID of the profile's layer; -1 when the profile is in this mesh.
    int fProfileCurveID = -1;  ///< -1 when there is no profile.
    QK_String fProfileLayerUUID;

private:
    friend class M_Mesh;

    static constexpr float kStaleLength = -1;

    /// One position of the curve, and the segment that leaves it.
    struct Node {
        int pointID = -1;
        bool segmentOn = true;
        /// Apart from the node, because scripts hold it while points come and go: in the mesh's store.
        SlabStore<AnimVal>::Owned curvature;
    };

    /// A new node's curvature, from the mesh's store.
    SlabStore<AnimVal>::Owned NewCurvature();

    void InsertNode(int curveID, int position, int pointID, int frame);
    std::array<M_Point*, 2> SegmentEnds(int segment) const;
    template <class PositionOf>
    BezierControls ComputeControls(int segment, bool rawHandles, PositionOf positionOf) const;
    bool IsMeasured() const;
    QKi_SpacingData MeasureSegment(int segment) const;
    bool HasProfileInOwnMesh() const;
    M_Mesh* ResolveProfileMesh(const LayerDirectory& layers);
    bool RefreshProfileLayerIDs(const LayerDirectory& layers);

    std::vector<Node> fNodes;
    float fLength = kStaleLength;
    std::vector<QKi_SpacingData> fSpacing;  ///< One for each segment while `fLength` is not stale.
    /// With `fSpacing`: the length from the start to the end of each segment, summed in order as `fLength` is, so
    /// that a place along a curve of many segments is found without walking them all.
    std::vector<float> fSegmentEnds;
    /// These two may dangle, or lead to another layer or curve that took the memory: they are checked before every
    /// use, the layer by its UUID too (`LayerDirectory::LinkedLayer`).
    VexoLayer* fProfileLayer = nullptr;
    M_Curve* fProfileCurve = nullptr;
};
