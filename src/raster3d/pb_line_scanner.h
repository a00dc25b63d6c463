#pragma once

#include <array>
#include <cstdint>

#include "raster3d/pb_bucket.h"

class CPB_MipMap;

/// Receives a pixel in place of the bucket: (x, y, coverage byte, user data).
using PB_PlotProc = void (*)(int32_t x, int32_t y, uint8_t alpha, void* data);
/// Receives a pick hit: (depth, identifier, x, y, user data).
using PB_PickProc = void (*)(int32_t depth, uint64_t id, int32_t x, int32_t y, void* data);

/// Set by the attribute lines just before they clip, so that the clipper keeps to the clip rectangle itself rather
/// than one pixel inside the bucket; the clipper clears it. Each drawing thread has its own.
extern thread_local uint8_t gClipOutsideHack;
/// 16 / (i - 1023.5): the reciprocal of the middle of each 1/16-wide bin of a major difference below 64. Built by
/// the compiler, so that contexts on any number of threads read it without building it.
extern const std::array<float, 2048> gDivTable;

/// Draws one-pixel lines and large points into a 32-bit or 16-bit bucket: plain lines (anti-aliased or not,
/// translucent, dashed), depth-tested lines, lines that interpolate a colour or texture coordinates, and a pick
/// mode that reports hits instead of drawing. Every pixel it touches lies inside both the clip rectangle and the
/// bucket; a line or point with a coordinate that is not finite draws nothing. One thread at a time.
class CPB_LineScanner {
public:
    CPB_LineScanner();
    virtual ~CPB_LineScanner() = default;
    CPB_LineScanner(const CPB_LineScanner&) = delete;
    CPB_LineScanner& operator=(const CPB_LineScanner&) = delete;

    /// The texture factors: scale / 256.
    virtual void UpdateTextureScale();
    /// A colour word 0x00RRGGBB.
    virtual void SetColor(unsigned color);
    /// Channels 1.0 full, each cut to 0..255; nothing for null.
    virtual void SetColor(const CPB_Point3d* color);
    /// A plain line: no depth.
    virtual void RealLineTo(float x0, float y0, float x1, float y1);
    /// A large point with no depth test.
    virtual void PlotPoint(float x, float y);
    virtual void PlotPoint(const CPB_Point3d* v, unsigned i);
    // Index wrappers: look the vertices and attributes up and forward to the reference forms.
    virtual void RealLineTo(const CPB_Point3d* v, unsigned a, unsigned b);
    virtual void RealLineTo(const CPB_Point3d* v, const CPB_Point3d* c, unsigned a, unsigned b);
    virtual void RealLineTo(const CPB_Point3d* v, const CPB_Point2d* t, unsigned a, unsigned b);
    virtual void RealLineTo(const CPB_Point3d* v, const CPB_Point3d* n, const CPB_Point2d* t, unsigned a, unsigned b);
    virtual void RealLineTo(const CPB_Point3d* v, const CPB_Point3d* c, const unsigned* i, const unsigned* j);
    virtual void RealLineTo(const CPB_Point3d* v, const CPB_Point2d* t, const unsigned* i, const unsigned* j);
    virtual void RealLineTo(const CPB_Point3d* v, const CPB_Point3d* n, const CPB_Point2d* t, const unsigned* i,
                            const unsigned* j, const unsigned* k);
    /// A depth-tested line between projected points; the plain line without a depth buffer.
    virtual void RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& p1);
    /// A large point with depth.
    virtual void PlotPoint(const CPB_Point3d& p);
    /// A line interpolating a0 to a1: colours, or texture coordinates in their first two members when a 32-bit
    /// texture is bound.
    virtual void RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point3d& p1, const CPB_Point3d& a1);
    /// Drawn by the environment lines; nothing here.
    virtual void RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point2d& t0, const CPB_Point3d& p1,
                            const CPB_Point3d& a1, const CPB_Point2d& t1);

    /// The depth-tested line from six floats: always clipped, exact division.
    void RealLineTo(float x0, float y0, float z0, float x1, float y1, float z1);
    /// The large point: a 3 x 3 block and four arms, depth-tested as a block.
    void PlotPoint(float x, float y, float z);

    void SetAntiAlias(unsigned char on) { mAntiAlias = on != 0; }
    /// Both blend tables from an opacity 0..256; nothing when it is the stored one.
    void SetAlpha(unsigned alpha);
    /// Both blend tables from 256 weights.
    void SetAlpha(const uint8_t* table);
    /// Kind 0 binds the texture (null unless both sides are powers of two), kind 2 the environment map.
    void SetTexture(const CPB_PixelBucket* bucket, unsigned kind);
    /// Back to the full-size texture and masks after a line picked a level.
    void RestoreTexture();
    /// Stored as given; every line keeps to its part inside the bucket.
    void SetClipRect(const CPB_Rect& rect) { mClipRect = rect; }
    /// The clip rectangle intersected with the destination; empty without one.
    CPB_Rect ClipBounds() const;

    /// Clips in place to the clip rectangle; true when something is left. In pick mode reports the segment instead
    /// and answers false.
    bool ClipRealLine(float& x0, float& y0, float& x1, float& y1);
    /// The same one pixel inside, and inside the bucket's border unless gClipOutsideHack is set; z follows.
    bool ClipRealLine(float& x0, float& y0, float& z0, float& x1, float& y1, float& z1);
    /// As above, the records' three members following too (each pair when both are non-null); swaps the pointers
    /// with their points.
    bool ClipRealLine(float& x0, float& y0, float& z0, float& x1, float& y1, float& z1, CPB_Point3d** a0,
                      CPB_Point3d** a1, CPB_Point3d** b0, CPB_Point3d** b1);
    /// Pick mode: one hit when the point's neighbourhood reaches into the clip rectangle.
    void PickClipRealPoint(float x, float y, float z);
    /// Pick mode: one hit at the first end left by clipping to the clip rectangle, none when it is outside.
    void PickClipRealLine(float x0, float y0, float z0, float x1, float y1, float z1);

    // Plain lines, already clipped: slope, start major, start minor, end major, all 16.16.
    void LowLevelHorizontalLine(int32_t slope, int32_t x0, int32_t y0, int32_t x1);
    void LowLevelVerticalLine(int32_t slope, int32_t y0, int32_t x0, int32_t y1);
    void LowLevelHorizontalLine16(int32_t slope, int32_t x0, int32_t y0, int32_t x1);
    void LowLevelVerticalLine16(int32_t slope, int32_t y0, int32_t x0, int32_t y1);
    // Depth-tested lines: the same and the depth slope and start depth, 27 fraction bits.
    void LowLevelHorizontalLine(int32_t slope, int32_t x0, int32_t y0, int32_t x1, int32_t dz, int32_t z0);
    void LowLevelVerticalLine(int32_t slope, int32_t y0, int32_t x0, int32_t y1, int32_t dz, int32_t z0);
    void LowLevelHorizontalLine16(int32_t slope, int32_t x0, int32_t y0, int32_t x1, int32_t dz, int32_t z0);
    void LowLevelVerticalLine16(int32_t slope, int32_t y0, int32_t x0, int32_t y1, int32_t dz, int32_t z0);
    // Attribute lines, from the state their set-up left.
    void LowLevelHorizontalLineColor(int32_t slope, int32_t x0, int32_t y0, int32_t x1);
    void LowLevelVerticalLineColor(int32_t slope, int32_t y0, int32_t x0, int32_t y1);
    void LowLevelHorizontalLineColor16(int32_t slope, int32_t x0, int32_t y0, int32_t x1);
    void LowLevelVerticalLineColor16(int32_t slope, int32_t y0, int32_t x0, int32_t y1);

    /// The reciprocal of a major difference: from gDivTable below 64, else divided.
    static float Reciprocal(float d);

    bool mAntiAlias = true;
    uint32_t mStippleMask = 0;     ///< a step whose index ANDed with it is nonzero is not drawn
    uint32_t mColor = 0;           ///< 0x00RRGGBB
    uint8_t mAlphaRamp[257] = {};  ///< blend weight by coverage 0..256
    uint8_t mAlphaRamp5[33] = {};  ///< the same in 5 bits, by coverage >> 3
    bool mZWrite = false;          ///< lines that pass the depth test store their depth
    int32_t mAAHalfWidth = 0;      ///< 16.16, written by each anti-aliased line's set-up
    int32_t mAAMinorStart = 0;
    CPB_Rect mClipRect{};                    ///< left and top inclusive; see ClipBounds
    const CPB_PixelBucket* mDest = nullptr;  ///< 16 or 32 bits a pixel; other depths draw nothing
    int32_t* mZBuffer = nullptr;             ///< one signed depth a pixel, pitch the bucket's width; null for none
    int32_t mZOffset = 0;                    ///< added to every depth
    uint32_t mAlpha = 0;                     ///< the opacity the tables were built for
    const CPB_PixelBucket* mCurTexture = nullptr;  ///< the texture at the line's level
    const CPB_PixelBucket* mEnvMap = nullptr;
    uint32_t mMaskU = 0, mMaskV = 0;
    PB_PlotProc mPlotProc = nullptr;
    void* mPlotData = nullptr;
    bool mPickMode = false;
    uint64_t mPickID = 0;
    PB_PickProc mPickProc = nullptr;
    void* mPickData = nullptr;
    float mTexUnitU = 1.0f / 256, mTexUnitV = 1.0f / 256;
    float mTexScaleU = 1, mTexScaleV = 1;
    float mTexOffsetU = 0, mTexOffsetV = 0;
    // A line's three interpolated values and their steps (25 fraction bits; textured lines keep u and v in the first
    // two), and its depth and depth step (27).
    int32_t mVal0 = 0, mVal1 = 0, mVal2 = 0;
    int32_t mStep0 = 0, mStep1 = 0, mStep2 = 0;
    int32_t mZ = 0, mDz = 0;
    CPB_MipMap* mMipMap = nullptr;
    uint32_t mSavedMaskU = 0, mSavedMaskV = 0;
    const CPB_PixelBucket* mSavedTexture = nullptr;
};

/// The number of significant bits of v: its highest set bit's position plus one, 0 for 0.
uint32_t LLameCountBits(uint32_t v);

/// Picks a line's texture level from its texture steps (in mStep0 and mStep1) and its slope (minor over major),
/// points the scanner's texture at it and scales its coordinates and masks; RestoreTexture undoes it.
void SelectMIP(CPB_MipMap* map, CPB_LineScanner* scanner, float slope = 0);
