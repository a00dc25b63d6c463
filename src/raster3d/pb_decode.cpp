/*
 * Walks index lists and turns them into polygons for the scanners, in one of several drawing
 * styles. The Decode loops split a list into triangles or quads and hand each to Step, which has
 * its facing tested and passes it on: the plain decoder draws it as it is, the clipped one first
 * cuts it at the clip depth. What differs between styles sits in the Family structs, whose static
 * functions prepare the lit values, name what a cut must interpolate and call the scanner.
 * Decoders hold copies of the context's pointers, so Update has to run after those change.
 */
#include "raster3d/pb_decode.h"

#include <algorithm>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_fixed.h"
#include "raster3d/pb_line_scanner.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_intensity.h"
#include "raster3d/pb_scanner_texture.h"

/// Saves the context's normal and texture index lists and the decoder's face normal, moves them along a loop's
/// primitives, and puts them back when the loop returns.
class Decoder_Base::Cursor {
public:
    explicit Cursor(Decoder_Base& decoder)
        : mDecoder(decoder),
          mContext(*decoder.context),
          mNormals(mContext.normalIndices),
          mTextures(mContext.textureIndices),
          mFace(decoder.polyNormals) {
        // polyNormals may be null; curPolyNormal then stays null through the loop, and the flat
        // style draws its colour unlit.
        decoder.curPolyNormal = decoder.polyNormals;
    }
    ~Cursor() {
        mContext.normalIndices = mNormals;
        mContext.textureIndices = mTextures;
        mDecoder.curPolyNormal = mFace;
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    /// Moves the index lists by `entries` and the face normal by `faces`.
    void Advance(uint32_t entries, uint32_t faces) {
        // A null list means that vertex indices serve instead, so it must stay null and not turn
        // into a small bogus pointer.
        if (mContext.normalIndices)
            mContext.normalIndices += entries;
        if (mContext.textureIndices)
            mContext.textureIndices += entries;
        if (mDecoder.curPolyNormal)
            mDecoder.curPolyNormal += faces;
    }

private:
    Decoder_Base& mDecoder;
    CPB_Context3d& mContext;
    const uint32_t* mNormals;
    const uint32_t* mTextures;
    // The start of the face normals, not the value curPolyNormal had before the loop, so a
    // finished loop leaves curPolyNormal at the first face.
    CPB_Point3d* mFace;
};

// kUpdateArrays refreshes everything, kUpdateCulling just the culling state, and kUpdateTransform
// what goes with a vertex transform. A null owner keeps the context already set; without one the
// call does nothing.
void Decoder_Base::Update(CPB_Context3d* owner, uint32_t kind) {
    if (owner)
        context = owner;
    if (!context)
        return;
    const CPB_Context3d& c = *context;
    if (kind == kUpdateArrays || kind == kUpdateCulling) {
        cullingOff = c.backFaceCullingOff;
        frontDirection = c.backFaceDirection;
    }
    if (kind == kUpdateArrays) {
        // Copied pointers: if the context moves an array, they are stale until the next
        // kUpdateArrays.
        projected = c.projected;
        litColors = c.litColors;
        transformed = c.transformed;
        envCoords = c.envCoords;
    }
    if (kind == kUpdateArrays || kind == kUpdateTransform) {
        projOffset = {c.decoderOffset.x, c.decoderOffset.y};
        transformedUVs = c.transformedUVs;
        envFactor = c.envFactor;
        envReflect = c.envFactor != 0;
        // A face normal from an earlier loop must not outlive the transform; Cursor sets it again
        // from polyNormals.
        curPolyNormal = nullptr;
    }
}

// Judges the winding by the first three corners, so a larger polygon is taken to be flat. Corners
// (0,0), (1,0), (0,1) give a = 1 and b = 0, which faces the viewer when frontDirection is
// non-zero. Without area a equals b, and the polygon faces the viewer when frontDirection is 0.
bool Decoder_Base::FacesViewer(const uint32_t* indices) const {
    const CPB_Point3d& p0 = projected[indices[0]];
    const CPB_Point3d& p1 = projected[indices[1]];
    const CPB_Point3d& p2 = projected[indices[2]];
    const float a = (p0.x - p1.x) * (p1.y - p2.y);
    const float b = (p0.y - p1.y) * (p1.x - p2.x);
    return (a > b) == (frontDirection != 0);
}

// Besides drawing, this loop records which triangles were turned away. With culling on,
// ResetBackFaceArray marks all of them first and each handled one is cleared, so the bits still
// set belong to those that Step refused.
bool Decoder_Base::DecodeTriangles(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices || !context->ResetBackFaceArray(n / 3))
        return false;
    CPB_BitArray bits(*context->GetBackFaceArray());
    uint32_t bit = context->GetBackFaceArrayOffset();
    const bool clipped = IsClipped();
    // One colour holds for the whole list, so it is set once here, and the cleared flag keeps the
    // environment styles from setting it again for each polygon. The flag goes back on after the
    // loop for the other callers.
    colorPerPolygon = false;
    SetColor(colour ? colour : &context->diffuseColor);
    {
        Cursor cursor(*this);
        for (uint32_t i = 0; i + 2 < n; i += 3, ++bit) {
            const bool handled = Step(indices + i, 3, colour, true);
            if (handled && (clipped || !cullingOff))
                bits.SetBit(bit, false);
            cursor.Advance(3, 1);
        }
    }
    colorPerPolygon = true;
    return true;
}

bool Decoder_Base::DecodeQuads(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices)
        return false;
    Cursor cursor(*this);
    // A remainder of one to three indices is ignored. Quads leave the back-face array alone.
    for (uint32_t i = 0; i + 3 < n; i += 4) {
        Step(indices + i, 4, colour, true);
        cursor.Advance(4, 1);
    }
    return true;
}

bool Decoder_Base::DecodeTriStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices || n < 3)
        return false;
    const int direction = frontDirection;
    {
        Cursor cursor(*this);
        for (uint32_t i = 0; i + 2 < n; ++i) {
            Step(indices + i, 3, colour, true);
            // Neighbouring triangles of a strip wind in opposite ways, so the sense is flipped
            // each time to keep the strip's faces on one side. The starting value is put back
            // after the loop.
            frontDirection = !frontDirection;
            // The vertex index moves on by one, but the normal and texture lists hold three
            // entries for each triangle.
            cursor.Advance(3, 1);
        }
    }
    frontDirection = direction;
    return true;
}

bool Decoder_Base::DecodeQuadStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices || n < 4)
        return false;
    Cursor cursor(*this);
    for (uint32_t i = 0; i + 3 < n; i += 2) {
        // Corners i to i + 2 and i + 1 to i + 3 make up the quad. The second triangle winds the
        // other way and would fail the test, so it is drawn untested whenever the first was
        // accepted.
        if (Step(indices + i, 3, colour, true))
            Step(indices + i + 1, 3, colour, false);
        cursor.Advance(4, 1);
    }
    return true;
}

bool Decoder_Base::DecodeTriFan(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices || n < 3)
        return false;
    Cursor cursor(*this);
    // indices[0] stays the hub while the other two slide along: five indices give (0,1,2), (0,2,3)
    // and (0,3,4).
    uint32_t triple[3] = {indices[0], indices[1], 0};
    for (uint32_t i = 2; i < n; ++i) {
        triple[2] = indices[i];
        Step(triple, 3, colour, true);
        triple[1] = triple[2];
        cursor.Advance(0, 1);
    }
    return true;
}

Decoder::Decoder() = default;

// False covers both a polygon turned away and one whose style could not be prepared.
bool Decoder::DecodePolygon(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices || n < 3)
        return false;
    if (!cullingOff && !FacesViewer(indices))
        return false;
    return DecodePolygon_(indices, n, colour);
}

bool Decoder::Step(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, bool test) {
    if (test && !cullingOff && !FacesViewer(indices))
        return false;
    DecodePolygon_(indices, n, colour);
    // True tells the loops that the polygon was not turned away, even if DecodePolygon_ drew
    // nothing.
    return true;
}

DecoderClipped::DecoderClipped() {
    // The wireframe and point families go by this flag to choose their clipped way of drawing.
    clippedTwin = true;
    for (uint32_t i = 0; i < kMaxClipCorners; ++i)
        outVertexIndices[i] = i;
}

bool DecoderClipped::Step(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, bool test) {
    if (test)
        return DecodePolygon(indices, n, colour);
    // DecodePolygon and ClipPolygon each test the facing, so for an untested polygon culling is
    // switched off around the whole call.
    const int culling = cullingOff;
    cullingOff = 1;
    const bool drawn = DecodePolygon(indices, n, colour);
    cullingOff = culling;
    return drawn;
}

namespace {

template <class T>
T Lerp(const T& a, const T& b, float t);
template <>
float Lerp(const float& a, const float& b, float t) {
    return a + (b - a) * t;
}
template <>
CPB_Point2d Lerp(const CPB_Point2d& a, const CPB_Point2d& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
template <>
CPB_Point3d Lerp(const CPB_Point3d& a, const CPB_Point3d& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

// Where cut corners put their colours and environment coordinates. Those arrays are addressed by
// vertex without normal indices and by normal with them, so the free slots start past the larger
// count: 8 vertices and 24 normals give 24.
uint32_t DecoderClipped::SpareNormalSlot() const {
    return std::max(context->vertexCount, context->normalCount);
}

// Goes round the edges, keeps the corners at or beyond the clip depth and adds one wherever an
// edge crosses it. A triangle with one corner behind comes out with four corners, one with two
// behind comes out with three. New corners are written past the context's own entries, from the
// same first slot for each polygon, so the result has to be scanned before the next call.
int DecoderClipped::ClipPolygon(const uint32_t* indices, uint32_t n, uint32_t mask) {
    CPB_Context3d& c = *context;
    const float clip = c.GetClipZ();
    const uint32_t spareNormal = SpareNormalSlot();
    struct SCorner {
        uint32_t vertex, uv, normal;
    };
    const auto corner = [&](uint32_t k) {
        const uint32_t v = indices[k];
        // Without a list the vertex index addresses that array too.
        return SCorner{v, c.textureIndices ? c.textureIndices[k] : v, c.normalIndices ? c.normalIndices[k] : v};
    };
    uint32_t out = 0, created = 0;
    const auto append = [&](const SCorner& s) {
        if (out == kMaxClipCorners)
            return false;
        outVertexIndices[out] = s.vertex;
        outTextureIndices[out] = s.uv;
        outNormalIndices[out] = s.normal;
        ++out;
        return true;
    };
    for (uint32_t k = 1; k <= n; ++k) {
        // At k = n cur wraps to corner 0, which brings in the closing edge.
        const SCorner prev = corner(k - 1), cur = corner(k % n);
        const float zPrev = transformed[prev.vertex].z, zCur = transformed[cur.vertex].z;
        if (zPrev >= clip && !append(prev))
            return kNothingLeft;
        // Strict on both sides: a corner exactly at the clip depth is kept as it is and needs no
        // second one on top of it.
        if (!((zPrev > clip && zCur < clip) || (zPrev < clip && zCur > clip)))
            continue;
        // The work arrays have kSpareSlots entries past the counts, and the scanners' lists kMaxClipCorners.
        if (created == kSpareSlots)
            return kNothingLeft;
        // With clip = 1, zPrev = 3 and zCur = 0, t is -2 / -3 = 2/3 and the new z is 3 - 3 * 2/3 =
        // 1. The crossing test rules out a zero divisor.
        const float t = (clip - zPrev) / (zCur - zPrev);
        const SCorner made{c.vertexCount + created, c.uvCount + created, spareNormal + created};
        ++created;
        transformed[made.vertex] = Lerp(transformed[prev.vertex], transformed[cur.vertex], t);
        c.ProjectTranslate(&transformed[made.vertex], projOffset.x, projOffset.y, &projected[made.vertex]);
        // The mask limits the work to arrays that the style uses. litColors is addressed by normal
        // slot here, not by vertex.
        if (mask & kClipColors)
            litColors[made.normal] = Lerp(litColors[prev.normal], litColors[cur.normal], t);
        if (mask & kClipIntensities) {
            c.lightCache[made.normal] = Lerp(c.lightCache[prev.normal], c.lightCache[cur.normal], t);
            envCoords[made.normal] = Lerp(envCoords[prev.normal], envCoords[cur.normal], t);
        }
        if (mask & kClipUVs)
            transformedUVs[made.uv] = Lerp(transformedUVs[prev.uv], transformedUVs[cur.uv], t);
        if (!append(made))
            return kNothingLeft;
    }
    if (out < 3)
        return kNothingLeft;
    if (cullingOff)
        return static_cast<int>(out);
    // The facing is judged on the cut corners, since the projections of those behind the plane
    // cannot be used.
    return FacesViewer(outVertexIndices) ? static_cast<int>(out) : kFacesAway;
}

// Sorts triangles and quads into entirely behind, entirely in front, or crossing; larger polygons
// go straight to the cutting. False means turned away, cut to nothing or not prepared.
bool DecoderClipped::DecodePolygon(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !indices || n < 3)
        return false;
    const float clip = context->GetClipZ();
    if (n == 3 || n == 4) {
        const uint32_t behind = static_cast<uint32_t>(
            std::count_if(indices, indices + n, [&](uint32_t v) { return transformed[v].z < clip; }));
        // There is nothing to draw, but the polygon counts as handled, so DecodeTriangles clears
        // its back-face bit.
        if (behind == n)
            return true;
        if (behind == 0) {
            if (!cullingOff && !FacesViewer(indices))
                return false;
            DrawWhole(indices, n, colour);
            return true;
        }
    }
    // Lighting has to come before the cut, because ClipPolygon interpolates the values found at
    // the original corners.
    if (!Prepare(indices, n, colour))
        return false;
    // A style that does not cut gets all corners, and its Scan leaves out those behind the plane.
    if (!Cuts()) {
        Scan(indices, context->normalIndices, context->textureIndices, n, colour, indices[0], false);
        return true;
    }
    // With reflection the environment coordinates lie by vertex, so ClipPolygon must look them up
    // by vertex too; a null list makes its normal slots equal the vertex indices. The pointer is
    // put back before Scan.
    const uint32_t* normalIndices = context->normalIndices;
    if (EnvAtVertices())
        context->normalIndices = nullptr;
    const int corners = ClipPolygon(indices, n, ClipMask());
    context->normalIndices = normalIndices;
    if (corners < 3)
        return false;
    // The original first corner is passed as firstVertex, since outVertexIndices[0] may be a cut
    // corner past the mesh's own vertices.
    Scan(outVertexIndices, outNormalIndices, outTextureIndices, static_cast<uint32_t>(corners), colour, indices[0],
         true);
    return true;
}

namespace {

const CPB_Point3d* ColourOf(const Decoder_Base& d, const CPB_Point3d* colour) {
    return colour ? colour : &d.context->diffuseColor;
}

/// The defaults of a family: nothing to prepare, no colour of its own.
struct FamilyBase {
    // Families are bound at compile time: a derived one replaces these by declaring the same name,
    // and a call from inside a base function still reaches the base's version.
    static constexpr bool kCuts = true;
    static bool Prepare(Decoder_Base&, const uint32_t*, uint32_t, const CPB_Point3d*) { return true; }
    static void SetColor(Decoder_Base&, const CPB_Point3d*) {}
    static bool EnvAtVertices(const Decoder_Base&) { return false; }
};

bool LightColours(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    // The results are expected in litColors, where the styles that call this read them.
    d.context->colorLightProc(d.context, indices, n, ColourOf(d, colour));
    return true;
}

/// Flat colour: one word for the polygon, from the face normal when there are face normals.
struct FamilyFlat : FamilyBase {
    // One word covers the polygon, so a cut has nothing but positions to interpolate.
    static uint32_t Mask(const Decoder_Base&) { return DecoderClipped::kClipPositions; }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t*, const uint32_t*, uint32_t n,
                     const CPB_Point3d* colour, uint32_t firstVertex, bool) {
        uint32_t word = d.fixedColorWord;
        // A fixed colour word wins over both the passed colour and the lighting. Without a face
        // normal the colour goes to the scanner unlit.
        if (!d.useFixedColor) {
            CPB_Point3d lit = *ColourOf(d, colour);
            if (d.curPolyNormal)
                d.context->ColorLight(lit, firstVertex, d.curPolyNormal, ColourOf(d, colour));
            word = PB_TranslateColor(d.context->Depth(), lit);
        }
        d.scanner->ScanPlane(d.projected, indices, n, word);
    }
};

/// Colours lit per vertex, interpolated.
struct FamilyGouraud : FamilyBase {
    static uint32_t Mask(const Decoder_Base&) { return DecoderClipped::kClipPositions | DecoderClipped::kClipColors; }
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        return LightColours(d, indices, n, colour);
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t* normalIndices, const uint32_t*,
                     uint32_t n, const CPB_Point3d*, uint32_t, bool) {
        // The cast is unchecked, so the decoder must have been given the scanner this style needs.
        // Three corners, cut or not, take ScanPlane; other counts take ScanPlane_NP.
        auto* g = static_cast<CPB_ScannerGouraud*>(d.scanner);
        if (n == 3)
            g->ScanPlane(d.projected, d.litColors, indices, normalIndices, n);
        else
            g->ScanPlane_NP(d.projected, d.litColors, indices, normalIndices, n);
    }
};

/// One intensity a vertex, through the material's colour ramps.
struct FamilyIntensity : FamilyBase {
    static uint32_t Mask(const Decoder_Base&) {
        return DecoderClipped::kClipPositions | DecoderClipped::kClipIntensities;
    }
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        // The ramps belong to one colour, so a colour without a material table cannot be drawn,
        // and false skips the polygon.
        const CPB_MaterialTable* table = d.context->materials.FindMaterialTable(ColourOf(d, colour));
        if (!table)
            return false;
        auto* s = static_cast<CPB_ScannerIntensity*>(d.scanner);
        s->mRamp32 = table->ramp32;
        s->mRamp16 = table->ramp16;
        // Scan reads the intensities from lightCache, whose entries TransformVertices has reset to
        // the unlit mark.
        d.context->intensityLightProc(d.context, indices, n);
        return true;
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t* normalIndices, const uint32_t*,
                     uint32_t n, const CPB_Point3d*, uint32_t, bool) {
        auto* s = static_cast<CPB_ScannerIntensity*>(d.scanner);
        if (n == 3)
            s->ScanPlane(d.projected, d.context->lightCache, indices, normalIndices, n);
        else
            s->ScanPlane_NP(d.projected, d.context->lightCache, indices, normalIndices, n);
    }
};

/// The intensity drawn as pencil tones of the colour.
struct FamilySketch : FamilyIntensity {
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        auto* s = static_cast<CPB_ScannerSketch*>(d.scanner);
        // No material table is needed: the three tones are worked out from the colour for each
        // polygon.
        SelectSketchColors(ColourOf(d, colour), s->mSketchColor0, s->mSketchColor1, s->mSketchColor2,
                           uint32_t(d.context->Depth()));
        d.context->intensityLightProc(d.context, indices, n);
        return true;
    }
};

/// The outline, in the lit colours: the plain family one colour an edge, the clipped one interpolated.
struct FamilyWireframe : FamilyBase {
    static uint32_t Mask(const Decoder_Base&) { return DecoderClipped::kClipPositions | DecoderClipped::kClipColors; }
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        return LightColours(d, indices, n, colour);
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t* normalIndices, const uint32_t*,
                     uint32_t n, const CPB_Point3d*, uint32_t, bool cut) {
        CPB_LineScanner& l = *d.lineScanner;
        if (!d.clippedTwin) {
            for (uint32_t e = 0; e < n; ++e) {
                // The edge from corner e to the next takes the colour of corner e, and the modulo
                // closes the outline.
                l.SetColor(&d.litColors[indices[e]]);
                l.RealLineTo(d.projected, indices[e], indices[(e + 1) % n]);
            }
            return;
        }
        // The cut outline starts with its closing edge; colours come from the normal slots that hold them.
        const uint32_t* colours = cut ? normalIndices : indices;
        for (uint32_t k = 0; k < n; ++k) {
            // Four cut corners give the edges (3,0), (0,1), (1,2), (2,3). Adding n before taking 1
            // away keeps the unsigned k = 0 from wrapping.
            const uint32_t a = cut ? (k + n - 1) % n : k, b = cut ? k : (k + 1) % n;
            const unsigned ends[2] = {indices[a], indices[b]}, lit[2] = {colours[a], colours[b]};
            l.RealLineTo(d.projected, d.litColors, ends, lit);
        }
    }
};

/// The corners as large points in their lit colours.
struct FamilyPoints : FamilyBase {
    static constexpr bool kCuts = false;
    static uint32_t Mask(const Decoder_Base&) { return DecoderClipped::kClipPositions; }
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        return LightColours(d, indices, n, colour);
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t*, const uint32_t*, uint32_t n,
                     const CPB_Point3d*, uint32_t, bool) {
        const float clip = d.context->GetClipZ();
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t v = indices[k];
            if (d.clippedTwin && d.transformed[v].z < clip)
                continue;
            // The colour is read by vertex, which holds in the clipped twin as well because this
            // style makes no cut corners.
            d.lineScanner->SetColor(&d.litColors[v]);
            d.lineScanner->PlotPoint(d.projected, v);
        }
    }
};

/// Texels as they are, or in the lit texture mode multiplied by the lit colours.
struct FamilyTexture : FamilyBase {
    static bool Lit(const Decoder_Base& d) { return d.context->GetRenderMode() == CPB_Context3d::kRenderTextureLit; }
    // Colours join the mask in lit mode alone; otherwise Prepare has not filled litColors and
    // there is nothing to interpolate.
    static uint32_t Mask(const Decoder_Base& d) {
        return DecoderClipped::kClipPositions | DecoderClipped::kClipUVs |
               (Lit(d) ? uint32_t{DecoderClipped::kClipColors} : 0u);
    }
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        return !Lit(d) || LightColours(d, indices, n, colour);
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t* normalIndices, const uint32_t* uvIndices,
                     uint32_t n, const CPB_Point3d*, uint32_t, bool) {
        // Lit texels need colours and texture coordinates at once, which the separate rgbScanner
        // takes.
        if (Lit(d)) {
            if (n == 3)
                d.rgbScanner->ScanPlaneUV(d.projected, d.litColors, d.transformedUVs, indices, normalIndices, uvIndices,
                                          n);
            else
                d.rgbScanner->ScanPlaneUV_NP(d.projected, d.litColors, d.transformedUVs, indices, normalIndices,
                                             uvIndices, n);
            return;
        }
        auto* t = static_cast<CPB_ScannerTexture*>(d.scanner);
        if (n == 3)
            t->ScanPlaneUV(d.projected, d.transformedUVs, indices, uvIndices, n);
        else
            t->ScanPlaneUV_NP(d.projected, d.transformedUVs, indices, uvIndices, n);
    }
};

/// The environment map at each vertex's coordinates, from its normal or, with reflection, from the view mirrored
/// about it.
struct FamilyEnvironment : FamilyBase {
    // In ClipPolygon the intensity bit carries envCoords as well as lightCache, and envCoords is
    // what this style draws from.
    static uint32_t Mask(const Decoder_Base&) {
        return DecoderClipped::kClipPositions | DecoderClipped::kClipIntensities;
    }
    static void SetColor(Decoder_Base& d, const CPB_Point3d* colour) {
        if (colour && d.scanner)
            static_cast<CPB_ScannerEnv*>(d.scanner)->SetColor(colour);
    }
    static bool EnvAtVertices(const Decoder_Base& d) { return d.envReflect; }
    static bool Prepare(Decoder_Base& d, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
        // DecodeTriangles has already set the colour and cleared the flag; the other loops leave
        // it on, so the colour is set here for each polygon.
        if (d.colorPerPolygon)
            SetColor(d, ColourOf(d, colour));
        // Without reflection Scan uses envCoords as they already stand.
        if (d.envReflect)
            LightEnvTriangles(d.context, indices, d.context->normalIndices, n, d.envFactor);
        return true;
    }
    /// The environment indices the scanner reads: the vertices' own with reflection, unless cut.
    static const uint32_t* EnvIndices(const Decoder_Base& d, const uint32_t* normalIndices, bool cut) {
        // Cut corners need the list even with reflection, because their two slots can differ: with
        // 8 vertices and 24 normals the first cut corner is vertex 8 but environment slot 24.
        return d.envReflect && !cut ? nullptr : normalIndices;
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t* normalIndices, const uint32_t*,
                     uint32_t n, const CPB_Point3d*, uint32_t, bool cut) {
        auto* e = static_cast<CPB_ScannerEnv*>(d.scanner);
        if (n == 3)
            e->ScanPlaneEnv(d.projected, d.envCoords, indices, EnvIndices(d, normalIndices, cut), n);
        else
            e->ScanPlaneEnv_NP(d.projected, d.envCoords, indices, EnvIndices(d, normalIndices, cut), n);
    }
};

/// The environment map over the texture.
struct FamilyEnvironmentTexture : FamilyEnvironment {
    // A cut must carry the texture coordinates too; preparing, colour and reflection are inherited
    // from the plain environment style.
    static uint32_t Mask(const Decoder_Base&) {
        return DecoderClipped::kClipPositions | DecoderClipped::kClipIntensities | DecoderClipped::kClipUVs;
    }
    static void Scan(Decoder_Base& d, const uint32_t* indices, const uint32_t* normalIndices, const uint32_t* uvIndices,
                     uint32_t n, const CPB_Point3d*, uint32_t, bool cut) {
        auto* e = static_cast<CPB_ScannerEnv*>(d.scanner);
        if (n == 3)
            e->ScanPlaneEnvUV(d.projected, d.envCoords, d.transformedUVs, indices, EnvIndices(d, normalIndices, cut),
                              uvIndices, n);
        else
            e->ScanPlaneEnvUV_NP(d.projected, d.envCoords, d.transformedUVs, indices, EnvIndices(d, normalIndices, cut),
                                 uvIndices, n);
    }
};

template <class Family>
class DecoderOf final : public Decoder {
public:
    void SetColor(const CPB_Point3d* colour) override { Family::SetColor(*this, colour); }

protected:
    bool DecodePolygon_(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override {
        if (!Family::Prepare(*this, indices, n, colour))
            return false;
        Family::Scan(*this, indices, context->normalIndices, context->textureIndices, n, colour, indices[0], false);
        return true;
    }
};

template <class Family>
class DecoderClippedOf final : public DecoderClipped {
public:
    void SetColor(const CPB_Point3d* colour) override { Family::SetColor(*this, colour); }

protected:
    // These hooks feed the family's choices to DecoderClipped::DecodePolygon, which fixes their
    // order: Prepare, then the cut, then Scan.
    uint32_t ClipMask() const override { return Family::Mask(*this); }
    bool Cuts() const override { return Family::kCuts; }
    bool EnvAtVertices() const override { return Family::EnvAtVertices(*this); }
    bool Prepare(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override {
        return Family::Prepare(*this, indices, n, colour);
    }
    void Scan(const uint32_t* indices, const uint32_t* normalIndices, const uint32_t* uvIndices, uint32_t n,
              const CPB_Point3d* colour, uint32_t firstVertex, bool cut) override {
        Family::Scan(*this, indices, normalIndices, uvIndices, n, colour, firstVertex, cut);
    }
    // Reached when no corner lies behind, so the context's own index lists still fit the corners.
    void DrawWhole(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) override {
        if (Family::Prepare(*this, indices, n, colour))
            Family::Scan(*this, indices, context->normalIndices, context->textureIndices, n, colour, indices[0], false);
    }
};

template <class Family>
PB_DecoderPair MakePair() {
    // The plain decoder comes first, the clipped one second. Both come from new, so whoever holds
    // the pair has to see to their release.
    return {new DecoderOf<Family>, new DecoderClippedOf<Family>};
}

}  // namespace

// A value outside the enumeration gives two null pointers, which callers have to expect. With no
// default case, a compiler can warn about an enumerator left out of the switch.
PB_DecoderPair PB_MakeDecoders(EPB_Family family) {
    switch (family) {
        case EPB_Family::kFlat: return MakePair<FamilyFlat>();
        case EPB_Family::kGouraud: return MakePair<FamilyGouraud>();
        case EPB_Family::kIntensity: return MakePair<FamilyIntensity>();
        case EPB_Family::kSketch: return MakePair<FamilySketch>();
        case EPB_Family::kWireframe: return MakePair<FamilyWireframe>();
        case EPB_Family::kPoints: return MakePair<FamilyPoints>();
        case EPB_Family::kTexture: return MakePair<FamilyTexture>();
        case EPB_Family::kEnvironment: return MakePair<FamilyEnvironment>();
        case EPB_Family::kEnvironmentTexture: return MakePair<FamilyEnvironmentTexture>();
    }
    return {nullptr, nullptr};
}

// Works out three tones per channel and packs each tone into one word. A channel of 0.5 gives x =
// 32768, and from it 64, 128 and 191 for dark, mid and light, or 8, 16 and 23 at depth 16. Depths
// other than 16 are packed as 32.
void SelectSketchColors(const CPB_Point3d* colour, uint32_t& dark, uint32_t& mid, uint32_t& light, uint32_t depth) {
    const float channels[3] = {colour->x, colour->y, colour->z};
    // 16-bit words are packed by the current layout's shifts (5-5-5: 10, 5, 0).
    const int shifts16[3] = {grshift16, ggshift16, gbshift16}, shifts32[3] = {16, 8, 0};
    dark = mid = light = 0;
    for (int i = 0; i < 3; ++i) {
        // A channel of 1.0 scales to 65536, one more than 16 bits hold, hence the clamp.
        const int32_t x = std::clamp<int32_t>(PB_FloatToFixed(channels[i] * 65536.0f), 0, 65535);
        uint32_t d, m, l;
        if (depth == 16) {
            d = uint32_t(x) >> 12;
            // The mid tone stops at three quarters, 0xC000 >> 11 = 24, which leaves room for a
            // lighter one: (17 * 24 + 465) / 32 = 27, still within five bits.
            m = x >= 0xC000 ? 24 : uint32_t(x) >> 11;
            l = (17 * m + 465) / 32;
        } else {
            d = uint32_t(x) >> 9;
            // The same ceiling in eight bits is 0xC000 >> 8 = 192. The light tone lies halfway
            // from mid to 255, so it reaches 223 at most.
            m = x >= 0xC000 ? 192 : uint32_t(x) >> 8;
            l = (m + 255) >> 1;
        }
        const int shift = depth == 16 ? shifts16[i] : shifts32[i];
        dark |= d << shift;
        mid |= m << shift;
        light |= l << shift;
    }
}

// Gives the position of the highest set bit, not the number of set bits: 9 goes to 4, 2, 1 and
// yields 3. Both 0 and 1 yield 0.
uint32_t LameCountBits(uint32_t v) {
    uint32_t bit = 0;
    while (v > 1) {
        v >>= 1;
        ++bit;
    }
    return bit;
}
