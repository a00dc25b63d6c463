#include "raster3d/pb_wu_quantizer.h"

#include <algorithm>
#include <cstring>

#include "raster3d/pb_pixel_rows.h"

namespace {

constexpr int kPlane = WuColorQuantization::kSide * WuColorQuantization::kSide;  // one red level
constexpr int kRow = WuColorQuantization::kSide;                                 // one green level

constexpr int Cell(int r, int g, int b) {
    return r * kPlane + g * kRow + b;
}

/// Visits every pixel word of a 32-bit picture, rows top to bottom.
template <class Visit>
void ForEachPixel(const CPB_PixelBucket& picture, Visit visit) {
    for (int32_t y = 0; y < picture.mHeight; ++y) {
        uint32_t* row = PB_Pixel32At(picture, 0, y);
        for (int32_t x = 0; x < picture.mWidth; ++x)
            visit(row[x]);
    }
}

int CellOf(uint32_t pixel, int kind) {
    return WuColorQuantization::ColorIndex((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, kind);
}

/// The signed eight-corner sum of a box in a cumulative table.
template <class T>
T Corners(const WuColorQuantization::SBox& c, const T* m) {
    return m[Cell(c.r1, c.g1, c.b1)] - m[Cell(c.r1, c.g1, c.b0)] - m[Cell(c.r1, c.g0, c.b1)] +
           m[Cell(c.r1, c.g0, c.b0)] - m[Cell(c.r0, c.g1, c.b1)] + m[Cell(c.r0, c.g1, c.b0)] +
           m[Cell(c.r0, c.g0, c.b1)] - m[Cell(c.r0, c.g0, c.b0)];
}

int32_t Volume(const WuColorQuantization::SBox& c) {
    return (c.r1 - c.r0) * (c.g1 - c.g0) * (c.b1 - c.b0);
}

float SquaresOver(int64_t r, int64_t g, int64_t b, int64_t w) {
    const float fr = static_cast<float>(r), fg = static_cast<float>(g), fb = static_cast<float>(b);
    return (fr * fr + fg * fg + fb * fb) / static_cast<float>(w);
}

}  // namespace

int WuColorQuantization::Lightness(int r, int g, int b) {
    return std::max({r, g, b}) + std::min({r, g, b});
}

int WuColorQuantization::ColorIndex(int r, int g, int b, int kind) {
    const int lightness = Lightness(r, g, b);
    if ((kind == kDark && lightness >= 256) || (kind == kBright && lightness < 256))
        return -1;
    return Cell((r >> 3) + 1, (g >> 3) + 1, (b >> 3) + 1);
}

void WuColorQuantization::Hist3d(const CPB_PixelBucket& picture, int kind) {
    std::fill_n(m2, kCells, 0.0f);
    for (int64_t* table : {wt, mr, mg, mb})
        std::fill_n(table, kCells, 0);
    ForEachPixel(picture, [&](uint32_t pixel) {
        const int cell = CellOf(pixel, kind);
        if (cell < 0)
            return;
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        wt[cell] += 1;
        mr[cell] += r;
        mg[cell] += g;
        mb[cell] += b;
        m2[cell] += static_cast<float>(r * r + g * g + b * b);
    });
}

void WuColorQuantization::M3d() {
    int64_t* tables[4] = {wt, mr, mg, mb};
    for (int r = 1; r < kSide; ++r) {
        int64_t area[4][kSide] = {};
        float area2[kSide] = {};
        for (int g = 1; g < kSide; ++g) {
            int64_t line[4] = {};
            float line2 = 0;
            for (int b = 1; b < kSide; ++b) {
                const int cell = Cell(r, g, b);
                for (int t = 0; t < 4; ++t) {
                    line[t] += tables[t][cell];
                    area[t][b] += line[t];
                    tables[t][cell] = tables[t][cell - kPlane] + area[t][b];
                }
                line2 += m2[cell];
                area2[b] += line2;
                m2[cell] = m2[cell - kPlane] + area2[b];
            }
        }
    }
}

int64_t WuColorQuantization::Vol(const SBox& box, const int64_t* table) {
    return Corners(box, table);
}

float WuColorQuantization::Vol(const SBox& box, const float* table) {
    return Corners(box, table);
}

int64_t WuColorQuantization::Bottom(const SBox& c, int direction, const int64_t* m) {
    switch (direction) {
        case kRed:
            return -m[Cell(c.r0, c.g1, c.b1)] + m[Cell(c.r0, c.g1, c.b0)] + m[Cell(c.r0, c.g0, c.b1)] -
                   m[Cell(c.r0, c.g0, c.b0)];
        case kGreen:
            return -m[Cell(c.r1, c.g0, c.b1)] + m[Cell(c.r1, c.g0, c.b0)] + m[Cell(c.r0, c.g0, c.b1)] -
                   m[Cell(c.r0, c.g0, c.b0)];
        default:
            return -m[Cell(c.r1, c.g1, c.b0)] + m[Cell(c.r1, c.g0, c.b0)] + m[Cell(c.r0, c.g1, c.b0)] -
                   m[Cell(c.r0, c.g0, c.b0)];
    }
}

int64_t WuColorQuantization::Top(const SBox& c, int direction, int p, const int64_t* m) {
    switch (direction) {
        case kRed:
            return m[Cell(p, c.g1, c.b1)] - m[Cell(p, c.g1, c.b0)] - m[Cell(p, c.g0, c.b1)] + m[Cell(p, c.g0, c.b0)];
        case kGreen:
            return m[Cell(c.r1, p, c.b1)] - m[Cell(c.r1, p, c.b0)] - m[Cell(c.r0, p, c.b1)] + m[Cell(c.r0, p, c.b0)];
        default:
            return m[Cell(c.r1, c.g1, p)] - m[Cell(c.r1, c.g0, p)] - m[Cell(c.r0, c.g1, p)] + m[Cell(c.r0, c.g0, p)];
    }
}

float WuColorQuantization::WeightedVariance(const SBox& box) const {
    const int64_t w = Vol(box, wt);
    if (w == 0)
        return 0;  // an empty box has nothing to split
    return Vol(box, m2) - SquaresOver(Vol(box, mr), Vol(box, mg), Vol(box, mb), w);
}

float WuColorQuantization::Maximize(const SBox& box, int direction, int first, int last, int* cut, int64_t wholeR,
                                    int64_t wholeG, int64_t wholeB, int64_t wholeW) const {
    const int64_t baseR = Bottom(box, direction, mr), baseG = Bottom(box, direction, mg);
    const int64_t baseB = Bottom(box, direction, mb), baseW = Bottom(box, direction, wt);
    float best = 0;
    *cut = -1;
    for (int i = first; i < last; ++i) {
        const int64_t halfR = baseR + Top(box, direction, i, mr), halfG = baseG + Top(box, direction, i, mg);
        const int64_t halfB = baseB + Top(box, direction, i, mb), halfW = baseW + Top(box, direction, i, wt);
        if (halfW == 0 || halfW == wholeW)
            continue;  // one side would be empty
        const float score = SquaresOver(halfR, halfG, halfB, halfW) +
                            SquaresOver(wholeR - halfR, wholeG - halfG, wholeB - halfB, wholeW - halfW);
        if (score > best) {
            best = score;
            *cut = i;
        }
    }
    return best;
}

int WuColorQuantization::Cut(SBox& box1, SBox& box2) const {
    const int64_t wholeR = Vol(box1, mr), wholeG = Vol(box1, mg), wholeB = Vol(box1, mb), wholeW = Vol(box1, wt);
    int cutR, cutG, cutB;
    const float maxR = Maximize(box1, kRed, box1.r0 + 1, box1.r1, &cutR, wholeR, wholeG, wholeB, wholeW);
    const float maxG = Maximize(box1, kGreen, box1.g0 + 1, box1.g1, &cutG, wholeR, wholeG, wholeB, wholeW);
    const float maxB = Maximize(box1, kBlue, box1.b0 + 1, box1.b1, &cutB, wholeR, wholeG, wholeB, wholeW);
    box2 = box1;
    if (maxR >= maxG && maxR >= maxB) {
        if (cutR < 0)
            return 0;
        box2.r0 = box1.r1 = cutR;
    } else if (maxG >= maxR && maxG >= maxB) {
        box2.g0 = box1.g1 = cutG;
    } else {
        box2.b0 = box1.b1 = cutB;
    }
    box1.vol = Volume(box1);
    box2.vol = Volume(box2);
    return 1;
}

void WuColorQuantization::Mark(const SBox& box, uint8_t label, uint8_t* tags) {
    for (int r = box.r0 + 1; r <= box.r1; ++r)
        for (int g = box.g0 + 1; g <= box.g1; ++g)
            for (int b = box.b0 + 1; b <= box.b1; ++b)
                tags[Cell(r, g, b)] = label;
}

int WuColorQuantization::Quantize(CPB_PixelBucket& picture, int colours, int kind) {
    if (!picture.mValid || picture.mDepth != 32)
        return 1;
    colours = std::clamp(colours, 1, kMaxColors);
    Hist3d(picture, kind);
    M3d();

    SBox boxes[kMaxColors];
    float variance[kMaxColors] = {};
    boxes[0] = {0, kSide - 1, 0, kSide - 1, 0, kSide - 1, 0};
    boxes[0].vol = Volume(boxes[0]);
    int count = colours;
    int next = 0;
    for (int i = 1; i < colours; ++i) {
        if (Cut(boxes[next], boxes[i])) {
            variance[next] = boxes[next].vol > 1 ? WeightedVariance(boxes[next]) : 0;
            variance[i] = boxes[i].vol > 1 ? WeightedVariance(boxes[i]) : 0;
        } else {
            variance[next] = 0;
            --i;
        }
        next = 0;
        float largest = variance[0];
        for (int k = 1; k <= i; ++k)
            if (variance[k] > largest) {
                largest = variance[k];
                next = k;
            }
        if (largest <= 0) {
            count = i + 1;
            break;
        }
    }

    // The squared moments are done with: their first bytes become the tag table.
    uint8_t* tags = reinterpret_cast<uint8_t*>(m2);
    uint32_t palette[kMaxColors];
    for (int k = 0; k < count; ++k) {
        Mark(boxes[k], static_cast<uint8_t>(k), tags);
        const int64_t w = Vol(boxes[k], wt);
        palette[k] = w == 0 ? 0
                            : static_cast<uint32_t>(((Vol(boxes[k], mr) / w) << 16) | ((Vol(boxes[k], mg) / w) << 8) |
                                                    (Vol(boxes[k], mb) / w));
    }
    ForEachPixel(picture, [&](uint32_t& pixel) {
        const int cell = CellOf(pixel, kind);
        if (cell >= 0)
            pixel = palette[tags[cell]];
    });
    return 1;
}
