#pragma once

#include <cstdint>

#include "raster3d/pb_bucket.h"

class CPB_Context3d;
class CPB_LineScanner;
class CPB_Scanner;
class CPB_ScannerTextureRGB;

/// Turns the index lists of one primitive kind into polygons, culls those facing away, has their vertices lit and
/// hands each to a scanner with the attributes it needs. One family a way of shading; each exists plain, for
/// batches wholly in front of the near plane, and clipped, which cuts polygons against that plane first. The
/// decoders belong to a context and read its arrays through the copies that Update refreshes.
class Decoder_Base {
public:
    /// What Update refreshes.
    enum EUpdate : uint32_t { kUpdateArrays = 0, kUpdateCulling = 1, kUpdateTransform = 2 };
    static constexpr uint32_t kMaxClipCorners = 512;

    virtual ~Decoder_Base() = default;

    void Update(CPB_Context3d* owner, uint32_t kind);
    virtual void SetColor(const CPB_Point3d*) {}
    /// One polygon; false when culled or not drawn.
    virtual bool DecodePolygon(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) = 0;
    bool DecodeTriangles(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour);
    bool DecodeQuads(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour);
    bool DecodeTriStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour);
    bool DecodeQuadStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour);
    bool DecodeTriFan(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour);
    /// Segments (k, k + 1) with step 1 for a strip and 2 for separate lines; null indices mean 0, 1, 2, ...
    virtual bool DecodeLineStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, uint8_t strip) = 0;
    bool DecodeStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        return DecodeLineStrip(indices, n, colour, 1);
    }
    bool DecodeLines(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        return DecodeLineStrip(indices, n, colour, 0);
    }
    /// Large points with depth, in their lit colours.
    virtual bool DecodePointCloud(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) = 0;

    /// Whether the polygon whose first three corners are named faces the viewer under `frontDirection`.
    bool FacesViewer(const uint32_t* indices) const;

    CPB_Point2d projOffset;
    CPB_Point3d* projected = nullptr;
    CPB_Point3d* litColors = nullptr;
    CPB_Point3d* polyNormals = nullptr;
    CPB_Point3d* transformed = nullptr;
    CPB_Point2d* transformedUVs = nullptr;
    CPB_Point2d* envCoords = nullptr;
    CPB_Point3d* curPolyNormal = nullptr;
    int cullingOff = 0;
    int frontDirection = 1;
    CPB_Context3d* context = nullptr;
    uint32_t fixedColorWord = 0;
    bool colorPerPolygon = true;
    bool envReflect = false;
    float envFactor = 1;
    bool useFixedColor = false;
    CPB_Scanner* scanner = nullptr;
    CPB_ScannerTextureRGB* rgbScanner = nullptr;
    CPB_LineScanner* lineScanner = nullptr;
    bool clippedTwin = false;  ///< set by the clipped decoders

protected:
    /// One primitive of a loop: `test` asks for the back-face test. True when the triangle counts as handled, for
    /// the back-face record.
    virtual bool Step(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, bool test) = 0;
    /// The clipped loops clear a triangle's back-face bit whenever it was handled, culling on or off.
    virtual bool IsClipped() const = 0;

private:
    /// Moves the context's index lists and the face normal along a loop, and puts them back at its end.
    class Cursor;
};

/// The plain decoders: for batches wholly in front of the near plane.
class Decoder : public Decoder_Base {
public:
    Decoder();
    bool DecodePolygon(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override;
    bool DecodeLineStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, uint8_t strip) override;
    bool DecodePointCloud(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override;

protected:
    /// Lights and draws one polygon known to face the viewer.
    virtual bool DecodePolygon_(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) = 0;
    bool Step(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, bool test) override;
    bool IsClipped() const override { return false; }
};

/// The clipped decoders: polygons wholly behind the near plane are dropped, those wholly in front drawn as the
/// plain family does, and the others cut against the plane into spare slots of the context's work arrays.
class DecoderClipped : public Decoder_Base {
public:
    /// Which attributes the vertices made by the cut get.
    enum EClip : uint32_t { kClipPositions = 1, kClipColors = 2, kClipIntensities = 4, kClipUVs = 8 };
    /// ClipPolygon's answers besides a corner count.
    static constexpr int kNothingLeft = -1;
    static constexpr int kFacesAway = -2;
    /// The work arrays' room past the counts for vertices made by one cut.
    static constexpr uint32_t kSpareSlots = 4;

    DecoderClipped();
    bool DecodePolygon(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override;
    /// Cuts the polygon against the near plane into the output lists; the corner count, kNothingLeft when fewer
    /// than 3 remain or the cut needs more room than there is, kFacesAway for a culled result.
    int ClipPolygon(const uint32_t* indices, uint32_t n, uint32_t mask);
    /// Segments reaching behind the near plane are cut there, in two scratch slots past the arrays.
    bool DecodeLineStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, uint8_t strip) override;
    /// Only the points in front of the near plane.
    bool DecodePointCloud(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override;

    uint32_t outVertexIndices[kMaxClipCorners];
    uint32_t outTextureIndices[kMaxClipCorners] = {};
    uint32_t outNormalIndices[kMaxClipCorners] = {};

protected:
    /// The first spare slot of the arrays kept by normal slot (lit colours, intensities, environment
    /// coordinates): past every vertex and every normal, so that a vertex made by a cut never lands on one read
    /// by vertex index when there are fewer normals, nor on a normal's when there are more.
    uint32_t SpareNormalSlot() const;
    virtual uint32_t ClipMask() const = 0;
    /// The family's work before the cut (lighting the input vertices); false to draw nothing.
    virtual bool Prepare(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) = 0;
    /// `cut` tells the output lists of a cut from a primitive's own indices.
    virtual void Scan(const uint32_t* indices, const uint32_t* normalIndices, const uint32_t* uvIndices, uint32_t n,
                      const CPB_Point3d* colour, uint32_t firstVertex, bool cut) = 0;
    /// The point family plots the corners in front instead of cutting.
    virtual bool Cuts() const { return true; }
    /// With reflection the environment families hold their coordinates at the vertex indices.
    virtual bool EnvAtVertices() const { return false; }
    /// A polygon wholly in front, as the plain family draws it.
    virtual void DrawWhole(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) = 0;
    bool Step(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, bool test) override;
    bool IsClipped() const override { return true; }
};

/// Creates the plain and clipped decoders of a family; null for a family without a scanner here.
struct PB_DecoderPair {
    Decoder_Base* plain;
    Decoder_Base* clipped;
};
enum class EPB_Family {
    kFlat,
    kGouraud,
    kIntensity,
    kSketch,
    kWireframe,
    kPoints,
    kTexture,
    kEnvironment,
    kEnvironmentTexture
};
/// Both are owned by the caller.
PB_DecoderPair PB_MakeDecoders(EPB_Family family);

/// The sketch scanner's dark, mid and light words for a colour at a bucket depth.
void SelectSketchColors(const CPB_Point3d* colour, uint32_t& dark, uint32_t& mid, uint32_t& light, uint32_t depth);
/// Reflection coordinates: each vertex's view vector mirrored about its normal, in eye space, into the unit square,
/// cached in the light cache by normal index. Null normal indices mean the vertex indices.
void LightEnvTriangles(CPB_Context3d* context, const uint32_t* indices, const uint32_t* normalIndices, uint32_t n,
                       float factor);
/// The position of the highest set bit, 0 for 0 and 1.
uint32_t LameCountBits(uint32_t v);
