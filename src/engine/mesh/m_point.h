#pragma once

#include "base/math/qk_vector2.h"
#include "base/util/inline_vector.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"

class M_Curve;
class M_Mesh;
class QK_IoStream;
class RecordIo;
class VexoDocReader;
class VexoDocWriter;

/// One place where a curve passes through a point.
struct CurveMembership {
    int curveID = -1;
    int position = -1;  ///< Index into the curve's list of points.

    bool operator==(const CurveMembership&) const = default;
};

/// The curves through a point: nearly always one or two, held in the point itself.
using CurveMemberships = InlineVector<CurveMembership, 2>;

/// A point of a vector mesh: its keyed position, stroke width and colour, and the curves that pass through it.
class M_Point {
public:
    static constexpr int kNoBone = -1;         ///< `fParent` of a point that bones leave alone.
    static constexpr int kSmoothBinding = -2;  ///< `fParent` of a point that all nearby bones pull on.

    /// Every channel gets a single key, at `frame`.
    explicit M_Point(int frame);
    M_Point(const M_Point&) = delete;
    M_Point& operator=(const M_Point&) = delete;

    int GetNumCurves() const { return static_cast<int>(fMemberships.size()); }
    /// The curve of membership `index`, which wraps; `position`, when given, gets the point's place on that curve.
    M_Curve* GetCurve(int index, int* position) const;
    const CurveMemberships& Memberships() const { return fMemberships; }
    /// A `position` of -1 matches any.
    bool IsPointOnCurve(int curveID, int position = -1) const;
    /// Whether the point lies on one curve only, and is a loose end of it.
    bool IsEndpoint() const;
    /// The segment that touches an end point; -1 and -1 for any other point.
    void GetEndpointEdge(int* curveID, int* segment) const;

    /// Keys the position. `fPos` follows when `frame` is the current one.
    void SetPos(const QK_Vector2& position, int frame);
    /// Keys the curvature on every curve through the point.
    void SetCurvature(float curvature, int frame);
    /// Deselects the keys of the width, the position and the point's curvatures.
    void DeselectKeys();

    /// Makes room for `extra` more memberships.
    void ExpandCurveList(int extra);
    void AddCurve(const M_Curve* curve, int position);
    /// Forgets membership `index`. The curve is not told.
    void DeleteCurve(int index);

    /// `curveBase` is added to the curve IDs read.
    bool Load(QK_IoStream* stream, int curveBase);
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer);

    bool fSelected = false;
    bool fPrevSelected = false;  ///< Scratch: tools remember a selection in it, and simplifying marks points with it.
    bool fHidden = false;
    bool fDeadEnd = false;         ///< Part of no closed loop, as of the last `M_Mesh::EvaluateDeadEnds`.
    bool fColored = false;         ///< The point carries `fColor`.
    QK_Vector2 fPos;               ///< Where the point is now, after bones and any drag in progress.
    QK_Vector2 fTempPos;           ///< Where it was when the drag began.
    float fTempWidth = 0;          ///< Scratch for tools.
    int fParent = kSmoothBinding;  ///< A bone ID, `kNoBone` or `kSmoothBinding`.
    AnimVec2 fAnimPos;             ///< In layer space, before bones.
    AnimVal fWidth;                ///< Multiplies the stroke width.
    AnimColor fColor;
    AnimVal fColorStrength;
    M_Mesh* fMesh = nullptr;

private:
    friend class M_Curve;
    friend class M_Mesh;

    /// Rewrites or drops the first membership equal to `membership`.
    void MoveMembership(CurveMembership membership, CurveMembership replacement);
    void DropMembership(CurveMembership membership);
    bool Transfer(RecordIo& io);

    CurveMemberships fMemberships;
};
