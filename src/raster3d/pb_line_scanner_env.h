#pragma once

#include <cstdint>

#include "raster3d/pb_line_scanner.h"

/// Lines under an environment map: each end brings a pair of environment coordinates (and, in the six-argument
/// form, a texture coordinate). Anti-aliased lines take their colour from the map, modulated by a 32-bit texture or
/// tinted, through the multiply tables; other lines take the interpolated triple itself. Draws nothing unless the
/// bound map is 32-bit; the map is read within its own size.
class CPB_LineScannerEnv : public CPB_LineScanner {
public:
    CPB_LineScannerEnv();

    void SetColor(const CPB_Point3d* color) override;
    using CPB_LineScanner::SetColor;
    void RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point3d& p1,
                    const CPB_Point3d& a1) override;
    void RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point2d& t0, const CPB_Point3d& p1,
                    const CPB_Point3d& a1, const CPB_Point2d& t1) override;
    using CPB_LineScanner::RealLineTo;

    // The loops, from the state the set-up left; slope and positions 16.16.
    void LowLevelHorizontalLineColor(int32_t slope, int32_t x0, int32_t y0, int32_t x1);
    void LowLevelVerticalLineColor(int32_t slope, int32_t y0, int32_t x0, int32_t y1);
    void LowLevelHorizontalLineColor16(int32_t slope, int32_t x0, int32_t y0, int32_t x1);
    void LowLevelVerticalLineColor16(int32_t slope, int32_t y0, int32_t x0, int32_t y1);

    bool mTint = false;                                         ///< the texture is tinted by the colour
    int32_t mTintRowR = 0, mTintRowG = 0, mTintRowB = 0;        ///< (channel >> 3) x 256
    int32_t mTintRow16R = 0, mTintRow16G = 0, mTintRow16B = 0;  ///< (channel >> 3) x 128
    int32_t mTexU = 0, mTexV = 0;                               ///< texels, 17 fraction bits
    int32_t mTexDu = 0, mTexDv = 0;                             ///< per pixel along the major axis
    int32_t mTintMulR = 256, mTintMulG = 256, mTintMulB = 256;  ///< channel + 1 when tinted, else 256

private:
    /// Both forms: without texture coordinates (null) the texture state is left alone.
    void DrawLine(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point2d* t0, const CPB_Point3d& p1,
                  const CPB_Point3d& a1, const CPB_Point2d* t1);
};

/// Picks the line's texture level from its texture steps, as SelectMIP does, on the environment line's own
/// texture coordinates.
void SelectMIPLight(CPB_MipMap* map, CPB_LineScannerEnv* scanner, float slope = 0);
