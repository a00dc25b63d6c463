#pragma once

#include <span>
#include <vector>

#include "base/math/qk_vector2.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/style/m_style.h"

class M_Curve;
class M_Mesh;
class QK_BBox;
class QK_IoStream;
class RecordIo;
class VexoDocReader;
class VexoDocWriter;

/// One segment of a mesh's curve, as part of a shape's border.
struct ShapeEdge {
    static constexpr unsigned char kDeadEnd = 1;  ///< The flag of an edge that belongs to no closed loop.

    int curveID = -1;
    int segment = -1;
    unsigned char flags = 0;

    bool IsDeadEnd() const { return (flags & kDeadEnd) != 0; }
    bool IsSameSegment(const ShapeEdge& other) const { return curveID == other.curveID && segment == other.segment; }
};

/// A fill or an outline, or both, over segments of a mesh's curves.
class M_Shape {
public:
    /// Every channel gets a single key, at `frame`.
    explicit M_Shape(int frame);
    M_Shape(const M_Shape&) = delete;
    M_Shape& operator=(const M_Shape&) = delete;

    const char* Name() const { return fName.Buffer(); }
    /// Double quotes are left out.
    void SetName(const char* name);

    // The edges are kept sorted so that each starts where the one before it ends, as far as that is possible.
    int GetNumEdges() const { return static_cast<int>(fEdges.size()); }
    const std::vector<ShapeEdge>& Edges() const { return fEdges; }
    void GetEdge(int index, int* curveID, int* segment, char* flags = nullptr) const;
    /// Null when the edge names nothing in the mesh, which a script can bring about until the next clean-up.
    M_Curve* CurveOf(const ShapeEdge& edge) const;
    /// Sorts after every edge: use `AddEdges` for many.
    void AddEdge(int curveID, int segment, unsigned char flags = 0);
    void AddEdges(std::span<const ShapeEdge> edges);
    /// Makes room for `extra` more edges.
    void ExpandEdgeList(int extra);
    void DeleteEdge(int index);
    void ReplaceEdge(int curveID, int segment, int newCurveID, int newSegment);
    bool ContainsEdge(int curveID, int segment) const;
    bool ContainsCurve(int curveID) const;
    bool ContainsPoint(int pointID) const;
    void SortEdges();
    /// Whether the edges are consecutive segments of one curve.
    bool IsWellFormed() const { return fWellFormed; }

    // Upkeep, which the mesh asks for just before it changes a curve.
    void InsertPoint(int curveID, int position);
    void DeletePoint(int curveID, int position);
    void DeleteCurve(int curveID);
    /// Drops the edges that name nothing in the mesh.
    void CleanupStrays();

    /// The number of distinct points on the edges. It also builds the list that `GetPoint` reads.
    int GetNumPoints() const;
    /// A point ID.
    int GetPoint(int index) const;
    bool HasPointColors() const;
    bool AllPointsSelected() const;
    /// The blend of the points' colours, and the shape's own, at a position.
    rgb_color ColorAtPoint(QK_Vector2 position) const;

    /// Whether the control polygon of a well-formed shape turns both ways.
    bool IsConcave() const;
    void ShapeBounds(QK_Vector2* min, QK_Vector2* max) const;
    /// From the keyed positions at `frame`, before bones.
    void ShapeBounds(QK_Vector2* min, QK_Vector2* max, int frame) const;
    QK_Vector2 ShapeCenter() const;
    QK_Vector2 EffectHandle1() const;  ///< Where the user drags the effects' offset.
    QK_Vector2 EffectHandle2() const;  ///< Where the user drags their scale and rotation.

    void SetCurFrame(int frame);
    /// The longest duration of the shape's own and inherited styles.
    int Duration() const;
    /// Takes the own style, the thickness and the links to document styles from `source`.
    void CopyStyleProperties(M_Shape* source, bool skipFill = false, bool skipLine = false,
                             const char* docPath = nullptr);
    /// Unlinks both document styles.
    void RemoveStyles();
    /// Also removes the brush and the effects.
    void MakePlain();
    bool HasPositionDependentStyles() const;

    /// `curveBase` is added to the curve IDs read. The document resolves the links to its styles afterwards.
    bool Load(QK_IoStream* stream, int curveBase, const char* docPath);
    void Save(QK_IoStream* stream, const char* docPath);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer) const;

    bool fSelected = false;
    bool fHidden = false;
    bool fHasFill = true;
    bool fHasOutline = false;
    bool fFillAllowed = true;
    QK_String fName;
    AnimVal fEffectScale;
    AnimVal fEffectRotation;  ///< Radians.
    AnimVec2 fEffectOffset;   ///< From the shape's centre.
    AnimVal f3DThickness;
    M_Style fMyStyle;
    QK_String fInheritedStyleName;       ///< The name or UUID of a document style.
    M_Style* fInheritedStyle = nullptr;  ///< Owned by the document.
    QK_String fInheritedStyleName2;
    M_Style* fInheritedStyle2 = nullptr;
    M_Mesh* fMesh = nullptr;

private:
    friend class M_Mesh;

    static constexpr float kDefaultThickness = 0.125f;

    void EdgesChanged();
    /// These renumber without sorting, and say whether the shape has an edge on the curve.
    bool ShiftEdgesForInsertion(int curveID, int position);
    bool ShiftEdgesForDeletion(int curveID, int position);
    QK_BBox RestControlBox() const;
    void TransferFlags(RecordIo& io);
    void TransferPlacement(RecordIo& io);
    bool LoadEdges(QK_IoStream* stream, int curveBase);
    void SaveEdges(QK_IoStream* stream) const;

    std::vector<ShapeEdge> fEdges;
    bool fWellFormed = false;
    mutable std::vector<int> fCachedPoints;  ///< Empty until asked for, and whenever edges or point IDs change.
};
