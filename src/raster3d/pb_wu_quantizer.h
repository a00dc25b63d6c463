#pragma once

#include <cstdint>

#include "media/support/pb_memory.h"
#include "raster3d/pb_bucket.h"

/// Reduces the colours of a 32-bit picture in place by Wu's quantizer: a 33 x 33 x 33 histogram of cumulative
/// moments, boxes split where the variance between them is greatest, and each pixel replaced by its box's mean.
/// It can quantize only the dark or only the bright pixels. The object is large (about 1.3 MB): make it once, on
/// the heap, for several pictures.
class WuColorQuantization : public CPB_BaseObject {
public:
    static constexpr int kSide = 33;
    static constexpr int kCells = kSide * kSide * kSide;
    static constexpr int kMaxColors = 256;  ///< box numbers are bytes of the tag table

    /// Which pixels take part: by their lightness max(r, g, b) + min(r, g, b).
    enum EKind : int { kAll = 0, kDark = 1, kBright = 2 };
    /// The axes of a cut.
    enum EDirection : int { kBlue = 0, kGreen = 1, kRed = 2 };

    /// Exclusive lower and inclusive upper cell bounds on each axis, and the number of cells.
    struct SBox {
        int32_t r0, r1, g0, g1, b0, b1, vol;
    };

    /// Quantizes the selected pixels to at most `colours` colours (clamped to 1..256); their alpha becomes 0.
    /// Always 1.
    int Quantize(CPB_PixelBucket& picture, int colours, int kind);

    static int Lightness(int r, int g, int b);
    /// The histogram cell of a colour, or -1 when `kind` leaves it out.
    static int ColorIndex(int r, int g, int b, int kind);

private:
    void Hist3d(const CPB_PixelBucket& picture, int kind);
    void M3d();
    static int64_t Vol(const SBox& box, const int64_t* table);
    static float Vol(const SBox& box, const float* table);
    static int64_t Bottom(const SBox& box, int direction, const int64_t* table);
    static int64_t Top(const SBox& box, int direction, int position, const int64_t* table);
    float WeightedVariance(const SBox& box) const;
    float Maximize(const SBox& box, int direction, int first, int last, int* cut, int64_t wholeR, int64_t wholeG,
                   int64_t wholeB, int64_t wholeW) const;
    int Cut(SBox& box1, SBox& box2) const;
    static void Mark(const SBox& box, uint8_t label, uint8_t* tags);

    float m2[kCells];
    int64_t wt[kCells];
    int64_t mr[kCells];
    int64_t mg[kCells];
    int64_t mb[kCells];
};
