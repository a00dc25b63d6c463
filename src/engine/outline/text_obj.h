#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "base/math/qk_bbox.h"
#include "base/math/qk_vector2.h"
#include "base/math/rgb_color.h"
#include "engine/outline/linear_map.h"

class M_Mesh;
class M_Point;
class M_Shape;
class QK_IoStream;
struct FT_Outline_;
struct InsertTextParams;

/// Told how far a long piece of work has come, as a fraction. May be empty.
using OutlineProgress = std::function<void(bool done, float fraction)>;

/// How much of its font's outlines a text takes, against what one text may take.
struct TextOutlineCount {
    /// A text whose glyphs hold more outline points than this is not set. Each becomes a point of a mesh, which with
    /// its curve and its shape costs some hundreds of bytes, and a text layer is copied for undo and preview: beyond
    /// this a pasted page of text would take more memory than a machine has.
    static constexpr int64_t kMostPoints = 250000;

    int64_t points = 0;      ///< Of the glyphs' outlines, as the font stores them.
    int64_t characters = 0;  ///< Those set as glyphs; line breaks are not.

    bool Fits() const { return points <= kMostPoints; }
    /// About how many characters like these fit in one text.
    int64_t MostCharacters() const { return points > 0 ? kMostPoints * characters / points : characters; }
};

/// The colours and switches of a shape that an importer makes.
struct OutlinePaint {
    bool fill = true;
    bool stroke = false;
    rgb_color fillColor;
    rgb_color lineColor;
    float lineWidth = 0;  ///< Pixels of the document.
};

/// Turns outlines (glyphs, and the paths of Illustrator and SVG files) into curves and shapes of one mesh.
///
/// A mesh has no free handles, so each Bezier segment becomes a few smooth points on it, and each sharp join a peaked
/// point. One builder serves one operation.
class TextObj {
public:
    /// A join is a corner when the cosine of its turn is below the threshold; any negative threshold means this one.
    static constexpr float kDefaultCornerCosine = 0.999f;

    /// `scale` takes outline units to document units; one that is not positive means 1/4096.
    TextObj(M_Mesh* mesh, int frame, float scale);

    M_Mesh* Mesh() const { return fMesh; }
    int CurFrame() const { return fFrame; }

    /// Lays the text out, centred on x = 0, with its first baseline `startLine` line heights below y = 0. A text that
    /// does not fit is measured only, and leaves the mesh as it was; so does one whose font or text is unusable.
    TextOutlineCount CreateTextObject(const InsertTextParams& params, int docHeight, int startLine,
                                      const OutlineProgress& progress = {});
    /// What the text would take, without setting it. Costs a look-up a character and a glyph load a distinct glyph.
    static TextOutlineCount CountOutlines(const InsertTextParams& params);
    void ImportIllustrator(QK_IoStream& stream, int docHeight, bool limitSubdivision, const OutlineProgress& progress,
                           bool noPointLimit);
    /// The two flags are those of `ImportIllustrator`, and have no effect here.
    void ImportSVG(QK_IoStream& stream, int docHeight, bool, const OutlineProgress& progress, bool);

    /// Adds each contour of a glyph as a closed curve.
    void Iterate(const FT_Outline_* outline);

    // The pen, in outline units. Drawing with no curve open starts one at the last point.
    /// Closes the open curve first.
    void IterateMoveTo(QK_Vector2 point);
    /// A `smooth` join is never a corner.
    void IterateLineTo(QK_Vector2 point, bool smooth = false, float cornerCosine = -1);
    /// A run of control points and their end point, with FreeType's tags. A cubic gets `steps` points before its end.
    void IterateBezierTo(int count, const QK_Vector2* points, const char* tags, int steps);
    /// A line of a file, which stays straight where it meets a cubic or a conic: the point between them is peaked.
    void StraightTo(QK_Vector2 point);
    /// With as many points as the curve needs to stay within the curve tolerance of the cubic.
    void CubicTo(QK_Vector2 control1, QK_Vector2 control2, QK_Vector2 end);
    /// How far the curve of a cubic may stray from it, in the units of `map`, which the points go through before
    /// they are drawn.
    void SetCurveTolerance(float tolerance, const LinearMap& map = {}) {
        fCurveTolerance = tolerance;
        fCurveMap = map;
    }

    /// The same for a quadratic Bezier segment.
    void ConicTo(QK_Vector2 control, QK_Vector2 end);
    /// Both return the index of the finished curve, or -1 when there was none.
    int IterateCloseCurve(float cornerCosine = -1);
    int IterateEndCurve();
    /// Continues the open curve, or starts one. `corner` makes the point before this one peaked.
    void AddPoint(QK_Vector2 point, bool append, bool corner);

    bool IsCurveOpen() const { return fCurveStartPoint >= 0; }
    /// Whether closing the open curve would add no segment.
    bool IsBackAtCurveStart() const;
    QK_Vector2 LastPoint() const { return fLastPoint; }

    /// Adds a shape over whole curves, and returns its index. A fill leaves out curves of fewer than three points.
    int CreateShape(int firstCurve, int lastCurve, bool fill, bool stroke, rgb_color fillColor, rgb_color lineColor,
                    float lineWidth);
    /// The same for a shape that is not in the mesh yet. The importers add theirs last, because closing and
    /// simplifying a curve looks through every shape of the mesh.
    void PaintShape(M_Shape& shape, int firstCurve, int lastCurve, const OutlinePaint& paint) const;

    /// An import stops once its mesh holds more points than this, keeps what it has read and says so, whatever its
    /// caller asks: a cubic of a file may take up to 32 points, each fitted in some microseconds, and each point with
    /// its curve and its shape costs some hundreds of bytes, so that a few megabytes of hostile cubics took half a
    /// minute and gigabytes. Traced art of a point every fraction of a unit is simplified only once a curve is read,
    /// and needs its room until then.
    static constexpr int kMostImportedPoints = 500000;
    /// Whether the mesh has held more than that; simplifying a curve once it is read takes no room back.
    bool IsImportFull();

    /// Keeps a coordinate from a file so small that squares and sums of it stay finite.
    static float Tame(float value);

    /// After an import: the part of the file's coordinates that its maker shows, when the file says (an SVG
    /// file's size and view box); unset otherwise.
    const QK_BBox& DrawingFrame() const { return fDrawingFrame; }

private:
    class Layout;

    /// What drew a segment, where that decides whether a join is a corner.
    enum class Segment { Other, Straight, Fitted };

    /// Notes the direction in which a segment sets off, and says whether that makes a corner.
    bool BeginSegment(QK_Vector2 towards, float cornerCosine);
    /// A line and a curve that meet make a corner whatever the turn.
    bool BeginSegment(QK_Vector2 towards, Segment kind, float cornerCosine);
    static bool IsLineMeetingCurve(Segment before, Segment after);
    bool HasSegments() const;

    M_Mesh* fMesh;
    int fFrame;
    float fScale;
    int fDocHeight = 1;  ///< Pixels.
    float fSimplifyAngle;
    bool fLimitSubdivision = false;
    float fCurveTolerance = 0.2f;
    LinearMap fCurveMap;
    QK_Vector2 fOffset;  ///< Added after scaling.

    int fCurveStartPoint = -1;  ///< The ID of the open curve's first point; -1 when none is open.
    bool fAtCurveStart = true;
    QK_Vector2 fCurveStart;
    QK_Vector2 fLastPoint;
    QK_Vector2 fBeforeLastPoint;  ///< Meaningful while the open curve has a segment.
    QK_Vector2 fStartDir;         ///< Both of unit length.
    QK_Vector2 fPrevDir;
    Segment fFirstSegment = Segment::Other;  ///< Of the open curve.
    Segment fLastSegment = Segment::Other;
    QK_BBox fDrawingFrame;
    bool fImportFull = false;
    /// The points of the open curve that follow cubics, which simplifying it must keep.
    std::unordered_set<const M_Point*> fFitted;
};
