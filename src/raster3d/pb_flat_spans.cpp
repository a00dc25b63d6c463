#include "raster3d/pb_flat_spans.h"

#include <cstring>

template <class Pixel, class Scanner>
template <EPB_Opacity O, EPB_Depth D>
int TPB_FlatProc<Pixel, Scanner>::Span(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    const auto k = Pixel::FromColor(s->mColor);
    const int32_t alpha = s->mAlpha;
    return PB_WalkEdges(s, a, b, first, end, [&](const SPB_Run& run) {
        auto* row = Pixel::Row(s->mBucket, run.y);
        if constexpr (O == EPB_Opacity::kOpaque && D == EPB_Depth::kNone) {
            if constexpr (sizeof(*row) == 1) {
                std::memset(row + run.x0, k, static_cast<size_t>(run.x1 - run.x0));
            } else {
                for (int32_t x = run.x0; x < run.x1; ++x)
                    row[x] = k;
            }
        } else {
            int32_t* zRow = D == EPB_Depth::kNone ? nullptr : PB_DepthRow(*s, run.y);
            uint32_t z = D == EPB_Depth::kNone ? 0 : static_cast<uint32_t>(s->DepthAt(run.x0, run.y));
            const uint32_t dz = static_cast<uint32_t>(s->mDzDx);
            for (int32_t x = run.x0; x < run.x1; ++x, z += dz) {
                if constexpr (O == EPB_Opacity::kScreenDoor)
                    if (!PB_ScreenDoorPasses(x, run.y, alpha))
                        continue;
                if constexpr (PB_Tests(D))
                    if (!(static_cast<int32_t>(z) > zRow[x]))
                        continue;
                if constexpr (PB_Writes(D))
                    zRow[x] = static_cast<int32_t>(z);
                if constexpr (O == EPB_Opacity::kBlend)
                    row[x] = Pixel::Blend(row[x], k, alpha);
                else
                    row[x] = k;
            }
        }
    });
}

template <class Pixel, class Scanner>
const SPB_SpanTable TPB_FlatProc<Pixel, Scanner>::kTable = {{
    ScanColor,
    ScanColorZRead,
    ScanColorZWrite,
    ScanColorAndZ,
    ScanColorAlpha,
    ScanColorZReadAlpha,
    ScanColorZWriteAlpha,
    ScanColorAndZAlpha,
    ScanColorAlphaDither,
    ScanColorZReadAlphaDither,
    ScanColorZWriteAlphaDither,
    ScanColorAndZAlphaDither,
    CPB_Scanner::ScanTwoEdgesZWrite,
    CPB_Scanner::ScanTwoEdgesZOnly,
}};

template struct TPB_FlatProc<CPB_ScanPixel8>;
template struct TPB_FlatProc<CPB_ScanPixel16>;
template struct TPB_FlatProc<CPB_ScanPixel32>;

const SPB_SpanTable* PB_FlatSpanTable(int depth) {
    switch (depth) {
        case 8: return &TPB_FlatProc<CPB_ScanPixel8>::kTable;
        case 16: return &TPB_FlatProc<CPB_ScanPixel16>::kTable;
        case 32: return &TPB_FlatProc<CPB_ScanPixel32>::kTable;
        default: return nullptr;
    }
}
