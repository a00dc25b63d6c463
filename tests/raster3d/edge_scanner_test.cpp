#include <gtest/gtest.h>

#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_fixture.h"

namespace {

// Traits written outside the template, as a family of another file would write them.

int gFetches = 0;

/// Samples the column; counts its fetches.
template <bool kFirst>
struct CountingSampler {
    static constexpr uint32_t kWordBits = 0;
    static constexpr int32_t kCoordOffset = 0;
    static constexpr bool kFetchesFirst = kFirst;
    explicit CountingSampler(const CPB_Scanner&) {}
    static bool Ready() { return true; }
    uint32_t Fetch(const SPB_TexCoords&, int32_t x, int32_t) const {
        ++gFetches;
        return uint32_t(x) * 0x10;
    }
};

template <bool kFirst>
using Counting = TPB_EdgeScanner<TPB_Recipe<CPB_ScannerGouraud, CPB_Dest32, TPB_Depth<EPB_Depth::kTest>, CPB_NoCoords,
                                            CountingSampler<kFirst>, CPB_TexelColour, CPB_Opaque, false>>;

TEST(EdgeScanner, ATraitOfItsOwnDecidesWhenItsSampleIsRead) {
    // Depths fail on the left half: a sampler that fetches first reads all 8 pixels, the others only those drawn.
    for (bool first : {false, true}) {
        GuardedBucket target(8, 1, 32);
        CPB_ScannerGouraud scanner;
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        for (int x = 0; x < 8; ++x)
            target.ZBuffer()[x] = x < 4 ? 100 : -100;
        PB_SetSpanEdges(scanner, 0, 8);
        gFetches = 0;
        const PB_SpanProc proc = first ? Counting<true>::Proc : Counting<false>::Proc;
        EXPECT_EQ(proc(&scanner, 0, 1, 0, 1), 1);
        EXPECT_EQ(gFetches, first ? 8 : 4);
        EXPECT_EQ(target.Pixel(1, 0), 0u);
        EXPECT_EQ(target.Pixel(5, 0), 0x50u);
        EXPECT_TRUE(target.GuardsIntact());
    }
    EXPECT_EQ(Counting<true>::kWord, kPB_EdgeZTest | kPB_EdgeTexelDirect);
}

}  // namespace
