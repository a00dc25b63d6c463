#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/math/qk_matrix.h"
#include "base/math/qk_point.h"
#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"
#include "base/math/rgb_color.h"
#include "gfx/draw/draw_modes.h"
#include "gfx/draw/homogeneous_point.h"
#include "gfx/draw/mask_stack.h"
#include "gfx/draw/qk_text_alignment.h"
#include "gfx/draw/shape_curve.h"
#include "gfx/draw/stroke_outline.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image.h"
#include "gfx/raster/pixel_types.h"

class CoverageRasterizer;
class CoverageWindow;
class EdgeTable;
class QK_Font;
class QK_Raster;
struct OutlineEdge;
struct QK_poly;

/// Set when a shape drawn with the selection look turns out not to be closed. Only its reader clears it.
extern std::atomic<bool> gBadSelectedShape;

/// The drawing context: draws lines, curves, shapes, text and images in software into an image of 8, 15, 16 or 32 bits.
///
/// Public operations take drawing coordinates, transform them, and hand target pixels to the virtual operations whose
/// names begin with an underscore. Geometry that is not finite is skipped, and nothing is written outside the target.
/// A curve argument is four control points. One thread uses a context at a time.
class QK_Graphics {
public:
    QK_Graphics();
    explicit QK_Graphics(const QK_image* image);
    virtual ~QK_Graphics();
    QK_Graphics(const QK_Graphics&) = delete;
    QK_Graphics& operator=(const QK_Graphics&) = delete;

    // The target and the frame (qk_graphics.cpp)

    /// Draws into the image's pixels from now on; they stay the caller's. 0, or -3 and no target when there are none.
    virtual int AttachToImage(const QK_image* image);
    /// Restores the default colour, pen, font, clipping, draw mode, curve settings and rasterizer.
    void ResetState();
    /// Empties the transform and mask stacks and applies the view settings.
    virtual void BeginDraw();
    virtual void EndDraw();

    QK_image* Image() { return &fImage; }
    const QK_image* Image() const { return &fImage; }
    operator const QK_image*() const { return &fImage; }
    int Width() const { return fImage.width; }
    int Height() const { return fImage.height; }
    int PixelBits() const { return fImage.pixelBits; }
    int PixelBytes() const { return fImage.pixelBytes; }
    /// Neither checks its bounds.
    uint8_t* PixelPtr(int x, int y) const;
    rgb_color PixelColor(int x, int y) const;
    /// Views of the target: 0, -3 when the rectangle misses it, -4 without a target.
    int FillImage(QK_image* out) const;
    int FillImage(QK_image* out, QK_Rect rect) const;
    int FillImageWithPixelScaling(QK_image* out, QK_Rect rect) const;

    /// The rectangle is in drawing coordinates. It does not restrict the external rasterizer or polygons.
    void SetClipRect(QK_Rect rect);
    void ClearClipRect();
    /// In target pixels.
    const QK_Rect& ClipRect() const { return fClipRect; }

    /// A rectangle inside the target that holds every pixel written since ResetTouchedRect or AttachToImage, so that
    /// a buffer can be blended and cleared at the cost of its contents. Text claims the whole clip rectangle.
    std::optional<QK_Rect> TouchedRect() const;
    void ResetTouchedRect();
    /// Reports pixels that were written behind the context's back.
    void Touch(const QK_Rect& pixels);
    /// Sets the touched rectangle to a colour, then resets it.
    void ClearTouchedRect(const rgb_color& color);

    // Colour, pen and switches

    virtual void SetColor(const rgb_color& color);
    virtual void SetColor(int r, int g, int b, int a = 255);
    rgb_color Color() const { return fColor; }
    virtual void SetPenWidth(int width);
    int PenWidth() const { return fPenWidth; }
    virtual void SetSmoothing(bool smooth);
    bool Smoothing() const { return fSmoothing; }
    /// Takes the bits of draw_modes.h. Without a pushed mask the mask bits are dropped.
    virtual void SetDrawMode(unsigned mode);
    unsigned DrawMode() const { return fDrawMode; }
    /// The font stays the caller's; null turns text off.
    void SetFont(QK_Font* font) { fFont = font; }
    QK_Font* Font() const { return fFont; }

    /// The flatness of curves, in pixels.
    void SetBezierTolerance(float tolerance) { fBezierTolerance = tolerance; }
    float BezierTolerance() const { return fBezierTolerance; }
    void SetBezierMaxSubdivision(int count) { fBezierMaxSubdivision = count < 2 ? 2 : count; }
    int BezierMaxSubdivision() const { return fBezierMaxSubdivision; }
    void SetSpecialBezierOptions(const QK_bezierOptions& options) { fBezierOptions = options; }

    /// Displaces the ends of lines and edges by turbulence; the amplitude is in pixels.
    void EnableBezierNoise(float amplitude, float scale, int seed);
    void DisableBezierNoise();
    /// Samples the turbulence along this curve, so that it sticks to a shape that moves.
    void SetBezierNoiseControlPoints(const QK_Vector2* points);
    bool IsBezierNoiseOn() const { return fBezierNoise; }

    /// Fills shapes on 32-bit targets with exact area coverage, whatever the smoothing.
    void EnableExternalRaster(bool enable) { fExternalRaster = enable; }
    bool ExternalRaster() const { return fExternalRaster; }
    /// While a window is given, exact fills on a 32-bit target add their coverage to it (coverage_plane.h) and leave
    /// the target as it is. The window has begun for the target's size, and stays the caller's; null paints the
    /// target again, and so does attaching another image.
    void CollectCoverage(CoverageWindow* window);
    /// The pixels of the window that exact fills covered since it was given.
    std::optional<QK_Rect> CollectedRect() const;
    /// The next exact fill on a 32-bit target is laid straight on `picture` in `color` instead, as collecting its
    /// coverage in an empty plane and BlitCoveragePlane would lay it; the picture's pixel (x, y) is the target's
    /// (x + shift.x, y + shift.y). Only one fill is, since two that overlap would add their coverage first: the ones
    /// after it are collected or painted as without this. The picture stays the caller's; null forgets it, and so does
    /// attaching another image.
    void LayNextCoverageOn(const QK_image* picture, QK_Point shift, rgb_color color);
    /// The target's pixels that the fill laid on the picture covered, some of which may lie outside the picture.
    std::optional<QK_Rect> LaidRect() const;
    /// With the external rasterizer, strokes each fill thinly to hide the seams between neighbours.
    void EnableGapFilling(bool enable) { fGapFilling = enable; }
    bool GapFilling() const { return fGapFilling; }
    void EnableEdgeGathering(bool enable) { fEdgeGathering = enable; }

    /// Gathers the extent in pixels of shape edges and curves (control points and pen included), drawn or clipped.
    void UseBBox(bool use) { fUseBBox = use; }
    void ClearBBox();
    void GetBBox(float* minX, float* minY, float* maxX, float* maxY) const;

    // View and transforms (qk_graphics_transform.cpp). View settings act at the next BeginDraw or reset.

    void SetViewMode(int mode) { fViewMode = mode; }
    int ViewMode() const { return fViewMode; }
    void SetViewOffset(float x, float y) { fViewOffset.Set(x, y); }
    QK_Vector2 ViewOffset() const { return fViewOffset; }
    void SetViewZoom(float zoom) { fViewZoom = zoom; }
    float ViewZoom() const { return fViewZoom; }
    /// Target pixels for each logical pixel, at least 1.
    void SetViewPixelScaling(int scaling);
    int ViewPixelScaling() const { return fPixelScaling; }
    void SetViewRotation(float radians) { fViewRotation = radians; }
    float ViewRotation() const { return fViewRotation; }

    void ResetTransformMatrix();
    /// The stack has 32 levels; a push or pop beyond its ends is ignored. Pop returns the new level.
    void Push();
    int Pop();
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void Rotate(float radians);
    void ApplyMatrix(const QK_Matrix& matrix);
    void SetIdentityMatrix();
    QK_Matrix CurrentTransform() const { return fMatrices[fMatrixLevel]; }
    /// How large things look around a point, in half heights of the target for each drawing unit.
    float CurrentScale(bool divideByZoom, QK_Vector2 at = {}) const;

    /// To logical pixels. False, with (-10, -10), behind the viewer.
    bool WorldToScreen(const QK_Vector2& point, QK_Point& out) const;
    /// The same, with the projected point shifted and then scaled.
    bool WorldToScreen(const QK_Vector2& point, QK_Point* out, float dx, float dy, float scale) const;
    /// To the frame in which the target's height spans -1 to 1, y up. False, with (-2, 1.1), behind the viewer.
    bool WorldToScreen(const QK_Vector2& point, QK_Vector2& out) const;
    void ScreenToWorld(const QK_Point& screen, QK_Vector2& out) const;
    void ScreenToWorld(const QK_Point& screen, QK_Vector3& out) const;

    // Lines (qk_graphics_lines.cpp). Without smoothing they ignore the colour's alpha.

    void MoveTo(float x, float y) { fPen.Set(x, y); }
    void MoveTo(int x, int y) { MoveTo(static_cast<float>(x), static_cast<float>(y)); }
    void LineTo(float x, float y);
    void LineTo(int x, int y) { LineTo(static_cast<float>(x), static_cast<float>(y)); }
    void DrawLine(float x0, float y0, float x1, float y1);
    void HLine(int x1, int x2, int y);
    void VLine(int y1, int y2, int x);
    void FrameRect(QK_Rect rect);
    void DrawFatLine(float width, float x0, float y0, float x1, float y1);
    void DrawFatLine2(float startWidth, float endWidth, float x0, float y0, float x1, float y1);

    // Curves and strokes (qk_graphics_curves.cpp). Widths are in pixels.

    void DrawBezier(const QK_Vector2* points);
    /// Strokes the part from parameter t0 to t1, tapering along a smooth step.
    virtual void DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth,
                                 float t0 = kWholeCurveStart, float t1 = kWholeCurveEnd);
    virtual void DrawEndCap(QK_Vector2 center, float width);
    virtual void DrawEndCap(const QK_Vector2* points, float t, float width, float unused);
    static bool IsBezierStraight(const QK_Vector2* points);

    // Shapes (qk_graphics_shapes.cpp, qk_graphics_fills.cpp), filled by the even-odd rule according to the draw mode

    virtual void BeginShape();
    /// ta and tb are the places of the ends on the noise curve.
    void AddLine(QK_Vector2 a, QK_Vector2 b, float ta = kNoCurveParameter, float tb = kNoCurveParameter);
    void AddLine(const QK_Vector2* ends, float ta = kNoCurveParameter, float tb = kNoCurveParameter);
    void AddBezier(const QK_Vector2* points);
    void AddCircle(QK_Vector2 center, float radius);
    /// Fills the shape, and tells whether its outline was closed.
    virtual bool EndShape();

    virtual void PushMask(bool filled);
    virtual void PopMask();
    virtual void ClearMask();
    /// What is drawn in the current mask level is no longer masked by the level under it. Set the draw mode after.
    void DetachMask() { fMask.Detach(); }
    /// What the current level shows also sets the level under it, or with `clear` clears it; with `hidden` it shows
    /// nothing and only writes that level. False where there is no such level.
    virtual bool PassMaskThrough(bool clear, bool hidden) { return fMask.PassThrough(clear, hidden); }
    /// Whether a mask level is open, refused or not: what is drawn then may be masked, written into the mask, or
    /// hidden.
    bool HasMask() const { return !fMask.IsEmpty(); }

    /// Fills a convex polygon, converting the record in place. False when nothing could be drawn.
    virtual bool DrawPoly(QK_poly* poly, bool inScreenSpace);
    void SetTexture(const QK_image* texture);

    // Rectangles, ovals and circles (qk_graphics_figures.cpp)

    void FillRect(QK_Rect rect);
    void FillRoundedRect(QK_Rect rect, int radius);
    void FillOval(QK_Rect rect);
    void FillCircle(QK_Vector2 center, float radius);
    void FillCirclePixelRadius(QK_Vector2 center, int radius);
    void FrameRoundedRect(QK_Rect rect, int radius);
    void FrameOval(QK_Rect rect);
    void FrameCircle(QK_Vector2 center, float radius);
    void FrameCirclePixelRadius(QK_Vector2 center, int radius);

    // Images (qk_graphics_blits.cpp); the flags are those of QK_ImageOps

    virtual void Blit(const QK_image* image, float x, float y);
    virtual void StretchBlit(const QK_image* image, float x, float y, float width, float height, bool smooth);
    virtual void BlitAlpha(const QK_image* image, float x, float y, bool accumulate);
    virtual void StretchBlitAlpha(const QK_image* image, float x, float y, float width, float height, bool smooth,
                                  bool accumulate);
    void BlitAlphaMod(const QK_image* image, float x, float y, int alphaOffset, bool accumulate);
    void BlitAlphaMin(const QK_image* image, float x, float y);

    // Markers (qk_graphics_markers.cpp); a size is half a side, in pixels

    virtual void DrawMarker(float x, float y);
    virtual void DrawMarker(float x, float y, float z);
    virtual void DrawFatMarker(float x, float y, float size);
    virtual void DrawFatMarker(float x, float y, float z, float size);
    void FillFatMarker(float x, float y, float size);
    void FrameFatMarker(float x, float y, float size);
    void DrawDiamondMarker(float x, float y, float size);
    void DrawDiamondMarker(float x, float y, float z, float size);

    // Whole areas (qk_graphics_areas.cpp)

    /// Sets the whole target, whatever the clip rectangle.
    virtual void Clear(const rgb_color& color);
    virtual void Clear(int r, int g, int b, int a = 255);
    /// A dotted frame in logical pixels, which a second call undoes.
    virtual void SelectionRect(QK_Rect rect, bool invert = false);
    /// In target pixels; 32 bits only.
    virtual void DarkenRect(QK_Rect rect);
    /// 32 bits only. It recolours every opaque black pixel of the rectangle, also outside the rounded corners.
    void RoundedGradientFill(QK_Rect rect, int radius, bool vertical, rgb_color from, rgb_color to);

    // Picking (qk_graphics_picking.cpp): clear the target, BeginPicking, then draw each candidate and ask Pick

    void BeginPicking(QK_Point point, int radius);
    /// Whether anything was drawn near the pick point since the last call.
    bool Pick();
    bool IsFullWhite(QK_Point point) const;

    // Flood fills (qk_graphics_flood.cpp), in target pixels. False when the region leaks to the left or right edge of
    // the target; what was filled stays.

    bool FloodFill(int x, int y);
    bool FloodFillScanline(int x, int y, rgb_color seed);
    /// Makes the region of similar colour transparent, with a softened border, or else opaque. 32 bits only.
    bool FloodClearAlpha(int x, int y, int tolerance, bool makeOpaque);
    bool FloodClearAlphaScanline(int x, int y, int tolerance, rgb_color seed, bool makeOpaque);
    static bool PixelToleranceTest(rgb_color seed, rgb_color pixel, int tolerance, bool makeOpaque);

    // Text (qk_graphics_text.cpp)

    int StringWidth(const char* text) const;
    int StringHeightWithWordWrap(const char* text, int width) const;
    /// At the pen.
    virtual void DrawString(const char* text, QK_textAlignment h, QK_textAlignment v);
    virtual void DrawString(const char* text, const QK_Rect& rect, QK_textAlignment h, QK_textAlignment v);
    /// Over a black halo; its opacity runs from 0 to 255.
    void DrawStringWithDropShadow(int blur, int opacity, const char* text, QK_textAlignment h, QK_textAlignment v);
    void DrawStringWithDropShadow(int blur, int opacity, const char* text, const QK_Rect& rect, QK_textAlignment h,
                                  QK_textAlignment v);

    // Primitives in target pixels

    void _MoveTo(int x, int y) { fPenPixel.Set(x, y); }
    virtual void _LineTo(int x, int y);
    void _DrawLine(float x0, float y0, float x1, float y1, float t0, float t1);
    void _DrawThickLine(int x0, int y0, int x1, int y1);
    virtual void _DrawAALine(float x0, float y0, float x1, float y1);
    void _DrawAAThickLine(float x0, float y0, float x1, float y1);
    virtual void _HLine(int x1, int x2, int y);
    virtual void _VLine(int y1, int y2, int x);
    virtual void _AddLine(const QK_Vector2* ends, float ta, float tb);
    virtual void _AddBezier(const QK_Vector2* points);
    virtual void _DrawBezier(const QK_Vector2* points);
    virtual void _DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1);

protected:
    static constexpr int kMatrixLevels = 32;

    // Steps that subclasses share

    HomogeneousPoint ToHomogeneous(float x, float y, float z = 0.0f) const;
    HomogeneousCurve ToHomogeneous(const QK_Vector2* points) const;
    /// The point in target pixels; nothing when it lies behind the viewer or is not finite.
    std::optional<QK_Vector2> Project(float x, float y, float z = 0.0f) const;
    /// The same, rounded.
    std::optional<QK_Point> ProjectToPixel(float x, float y, float z = 0.0f) const;
    /// A rectangle of logical pixels in target pixels.
    QK_Rect ToDevicePixels(const QK_Rect& rect) const;
    /// The point moved by the noise, when that is on; t is its place on the noise curve.
    QK_Vector2 Displaced(QK_Vector2 pixel, float t) const;
    /// How far the noise can move a point, in pixels.
    float NoiseMargin() const { return fBezierNoise ? fNoiseAmplitude : 0.0f; }
    /// Widens the gathered box by a point plus and minus a margin, when gathering is on.
    void GrowBBox(QK_Vector2 pixel, float margin);
    /// Whether a marker at this pixel is near enough to the clip rectangle to be drawn.
    bool IsMarkerVisible(QK_Point center) const;
    /// Where the baseline of a text at the pen starts, in target pixels; nothing when the text cannot show.
    std::optional<QK_Point> PlaceText(const char* text, QK_textAlignment h, QK_textAlignment v) const;

    /// Builds fStroke from a curve in pixels and the current settings. False when there is nothing to draw.
    bool BuildStroke(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1,
                     float backtrack = 0.0f);
    /// Fills the round caps that fStroke asks for.
    void FillStrokeCaps();
    /// Fills a circle in target pixels as a shape, without noise.
    void FillPixelCircle(QK_Vector2 center, float radius);
    /// The current colour faded by the share of a pixel that a stroke of these widths covers, for a stroke thinner
    /// than a pixel that is drawn wider, so that it lays down as much ink as a smoothed render does.
    rgb_color FadedToWidth(float startWidth, float endWidth) const;

    /// Forgets the collected curves and the viewer-plane crossings, and says whether AddBezier collects from now on.
    void ResetOutline(bool collectCurves);
    /// When curves are being collected: stops, chains them and hands each to AddCollectedCurve. They stay in fCurves.
    void FlushCurves();
    /// Adds one curve of the chained outline, its noise curve being current. `startsContour` marks a gap before it.
    virtual void AddCollectedCurve(const ShapeCurve& curve, bool startsContour);

    /// The polygon rasterizer, made on first use and pointed at the target.
    QK_Raster& PolygonRaster();
    /// Converts the vertices from drawing coordinates to the normalised frame. False at the first behind the viewer.
    bool PolyToScreen(QK_poly* poly) const;

    QK_image fImage{};
    QK_image fClipImage{};  ///< the view of the target over fClipRect
    QK_Rect fClipRect;
    float fHalfWidth = 0.0f;  ///< as of BeginDraw
    float fHalfHeight = 0.0f;

    rgb_color fColor{};
    uint8_t fColor8 = 0;
    uint16_t fColor15 = 0;
    uint16_t fColor16 = 0;
    uint32_t fColor32 = 0;
    int fPenWidth = 1;
    QK_Vector2 fPen;     ///< in drawing coordinates
    QK_Point fPenPixel;  ///< where _LineTo starts
    QK_Font* fFont = nullptr;
    bool fSmoothing = false;
    unsigned fDrawMode = kDrawNormal;
    MaskStack fMask;

    float fBezierTolerance = 0.0f;
    int fBezierMaxSubdivision = 0;
    QK_bezierOptions fBezierOptions;
    bool fBezierNoise = false;
    float fNoiseAmplitude = 0.0f;
    float fNoiseScale = 0.0f;
    int fNoiseSeed = 0;
    bool fNoiseCurveSet = false;
    BezierCurve fNoiseCurve;

    int fViewMode = VIEW_MODE_PIXEL;
    QK_Vector2 fViewOffset;
    float fViewZoom = 1.0f;
    float fViewRotation = 0.0f;
    int fPixelScaling = 1;
    int fRequestedPixelScaling = 1;  ///< differs from fPixelScaling while a subclass draws in logical pixels
    bool fAxisAligned = true;        ///< no rotation or free matrix so far in this frame, so rectangles stay so
    int fMatrixLevel = 0;
    std::array<QK_Matrix, kMatrixLevels> fMatrices;

    bool fExternalRaster = false;
    bool fGapFilling = false;
    bool fEdgeGathering = true;  ///< for subclasses: whether their shapes collect curves
    bool fUseBBox = false;
    bool fCollectingCurves = false;
    std::vector<ShapeCurve> fCurves;
    std::vector<QK_Vector2> fPlaneCrossings;  ///< loose ends that the viewer plane left in the outline, in pixels
    StrokeOutline fStroke;

private:
    const QK_Matrix& Matrix() const { return fMatrices[fMatrixLevel]; }
    QK_Matrix& Matrix() { return fMatrices[fMatrixLevel]; }
    /// The pixels at two corners of a rectangle under the current transform; nothing when one is not finite.
    std::optional<QK_Rect> TransformCorners(QK_Vector2 leftTop, QK_Vector2 rightBottom) const;
    void GrowBBox(const BezierCurve& pixels, float width);
    /// The current colour as a pixel of the target.
    template <class Pixel>
    Pixel PackedColor() const {
        return ByPixelType<Pixel>(fColor8, fImage.pixelBits == 15 ? fColor15 : fColor16, fColor32);
    }
    /// Writes the packed colour to the part of a rectangle that lies in the clip rectangle.
    void FillPixels(QK_Rect pixels);

    bool IsLineOutside(float x0, float y0, float x1, float y1) const;
    void FrameArcs(const std::array<BezierCurve, 4>& arcs, void (QK_Graphics::*draw)(const QK_Vector2*));
    void AddArcs(const std::array<BezierCurve, 4>& arcs);
    void FillArcs(const std::array<BezierCurve, 4>& arcs);
    void DrawThinLine(QK_Point from, QK_Point to);
    void DrawCutBezier(const HomogeneousCurve& curve);
    void StrokeCutBezier(const HomogeneousCurve& curve, float startWidth, float endWidth);
    void DrawThinAliasedBezier(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1);
    void FillRibs(const std::vector<StrokeRib>& ribs);

    bool UsesCoverageRaster() const { return fExternalRaster && fImage.pixelBytes == 4; }
    void AddPixelEdge(QK_Vector2 from, QK_Vector2 to, float tFrom = kNoCurveParameter, float tTo = kNoCurveParameter);
    void FillPixelPolygon(std::initializer_list<QK_Vector2> corners);
    void AddCutEdge(HomogeneousPoint from, HomogeneousPoint to, float tFrom, float tTo);
    void NoteHiddenEnd(const HomogeneousPoint& end);
    void TogglePlaneCrossing(QK_Vector2 pixel);
    void AddRowEdge(QK_Vector2 from, QK_Vector2 to);
    bool IsOutlineLooped() const;
    bool HasOpenRow() const;
    void FillByDrawMode(bool coverage);
    void FillGaps();
    template <class Test>
    void FillSpans(bool selectionLook, Test&& testForRow);
    void _EndShape(bool coverage);
    void _EndShapeSelected();
    void _EndShapeMasked();
    void _EndShapeInsideOuterMasks(bool coverage);
    void _EndShapeMask();
    /// Writes the pixels at the centres of the rows into the levels that what is shown there reaches.
    void WriteShownSpans();

    std::optional<QK_Rect> PlaceImage(const QK_image* image, float x, float y);
    std::optional<QK_Rect> PlaceStretchedImage(const QK_image* image, float x, float y, float width, float height);
    std::optional<QK_Rect> ClaimPixels(const QK_image* image, QK_Rect pixels);

    QK_Font* DrawingFont() const;
    int LogicalStringWidth(const char* text) const;
    void DrawWrappedString(const char* text, const QK_Rect& rect);
    void DrawStringAt(const char* text, QK_Point baseline);
    void DrawShadowAt(const char* text, QK_Point baseline, int blur, int opacity);

    QK_Rect fTouched;                   ///< reversed while nothing has been written
    CoverageWindow* fWindow = nullptr;  ///< where exact fills gather coverage, when there is one
    QK_Rect fCollected;                 ///< what they covered there, reversed while nothing
    QK_image fLayPicture;               ///< where the next exact fill goes, when it has pixels
    QK_Point fLayShift;
    rgb_color fLayColor{};
    QK_Rect fLaid;  ///< what it covered, reversed while nothing
    QK_Vector2 fBBoxMin;
    QK_Vector2 fBBoxMax;

    bool fCrossedViewerPlane = false;
    std::vector<OutlineEdge> fOutline;  ///< the edges held for the external rasterizer, in pixels
    std::vector<ShapeCurve> fGapCurves;
    std::unique_ptr<EdgeTable> fRows;
    std::unique_ptr<CoverageRasterizer> fCoverage;
    std::unique_ptr<QK_Raster> fRaster;

    QK_Point fPickPoint{-1, -1};
    QK_Rect fPickSquare;
    uint32_t fPickValue = 0;

    std::vector<uint8_t> fFloodMap;  ///< marks the near misses at the ends of runs, while fFloodMapActive
    bool fFloodMapActive = false;
    QK_BaseImage fShadowImage;
};
