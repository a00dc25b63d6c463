#pragma once

#include <cstdint>

#include "raster3d/pb_scanner.h"

class CPB_Offscreen;

/// Shades a polygon from one interpolated intensity a vertex, taking each pixel's colour from the material's
/// 512-entry ramp. Always depth-tested (strictly) when a depth buffer is attached; the runtime flags and opacity
/// play no part. A pixel is in a line's span when its centre lies right of the left edge and on or left of the
/// right edge.
class CPB_ScannerIntensity : public CPB_Scanner {
public:
    static constexpr int kRampSize = 512;

    /// The span procedure for the destination depth and depth buffer; the scans themselves use ScanTwoEdges.
    void UpdateScanner() override;
    /// One span pair: ramp entries by intensity, clamped into the ramp.
    int ScanTwoEdges(unsigned a, unsigned b, int first, int end) override;
    /// Intensities by `intensityIndices`, or by `indices` when null.
    virtual void ScanPlane(const CPB_Point3d* points, const float* intensities, const unsigned* indices,
                           const unsigned* intensityIndices, unsigned count);
    /// As a fan of triangles around the first vertex.
    virtual void ScanPlane_NP(const CPB_Point3d* points, const float* intensities, const unsigned* indices,
                              const unsigned* intensityIndices, unsigned count);
    using CPB_Scanner::ScanPlane;

    /// The same work as ScanTwoEdges, one procedure for each destination depth, with and without depth.
    static int IntensityScanProc32_Z(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    static int IntensityScanProc16_Z(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    static int IntensityScanProc32(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    static int IntensityScanProc16(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);

    /// The ramp index of a held intensity (25 fraction bits), clamped to 0..511.
    static int RampIndex(int32_t intensity);

    const uint32_t* mRamp32 = nullptr;  ///< for 32-bit destinations; null draws nothing
    const uint16_t* mRamp16 = nullptr;  ///< for 16-bit destinations; null draws nothing
    float mDiDxF = 0, mDiDyF = 0;
    int32_t mDiDx = 0, mDiDy = 0;  ///< 25 fraction bits
    int32_t mI0 = 0;               ///< at the anchor's centre

protected:
    /// The intensity and depth planes from the first three listed vertices.
    void ComputePlanes(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2, float i0, float i1,
                       float i2);
};

/// A pencil sketch from the same intensity: dark, middle, light and white tones, hatched by three tiles when they
/// are loaded. Draws only with a depth buffer.
class CPB_ScannerSketch : public CPB_ScannerIntensity {
public:
    ~CPB_ScannerSketch() override;

    void UpdateScanner() override;
    int ScanTwoEdges(unsigned a, unsigned b, int first, int end) override;

    /// The tone of a held intensity without tiles, as a 32-bit pixel.
    uint32_t Tone(int32_t intensity) const;
    /// The hatched tone at pixel (x, y) from the tiles' bytes there.
    uint32_t HatchedTone(int32_t intensity, uint8_t t1, uint8_t t2, uint8_t t3) const;

    uint32_t mSketchColor0 = 0;  ///< dark, as a 32-bit pixel; 16-bit destinations use its low half
    uint32_t mSketchColor1 = 0;  ///< middle
    uint32_t mSketchColor2 = 0;  ///< light
};

// The hatching tiles: 256 x 256 bytes each, null when not loaded (nothing loads them), and the pattern's offset.
extern CPB_Offscreen* gtestoff;
extern CPB_Offscreen* gtestoff2;
extern CPB_Offscreen* gtestoff3;
extern CPB_PixelBucket gtestbucket;
extern CPB_PixelBucket gtestbucket2;
extern CPB_PixelBucket gtestbucket3;
extern int32_t gshiftx;
extern int32_t gshifty;

/// Loads no tiles: sketches use the flat tones.
void LoadSketchTiles();
/// Deletes the tiles that are loaded.
void UnloadSketchTiles();
/// The red byte of 0x00RRGGBB moved into the alpha byte, all else zero.
unsigned Lame_ChopRedToAlpha(unsigned color, unsigned);
/// Does nothing and returns false.
bool PB_ConvertToGray(CPB_Offscreen* offscreen);
