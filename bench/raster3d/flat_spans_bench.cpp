/*
 * Times a flat, depth-tested span instance against a hand-written loop on the same random
 * triangles. Each Drawing owns a bucket and a scanner with its span procedure installed. For each
 * triangle it sets up the edges, colour and depth gradients, then has the scanner run that
 * procedure. The loop takes its edges from the scanner and leaves them advanced to the end of the
 * span, as a later call on the same edges would need.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_scanner.h"
#include "tests/raster3d/support/guarded_bucket.h"

namespace {

/// The depth-tested flat span written out by hand, with no template: what the instance must keep up with.
int LiteralColorAndZ(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    if (end <= first)
        return end;
    unsigned l = a, r = b;
    // The smaller x is the left edge. Edges that start at the same point, as at the top corner of
    // a triangle, are told apart by their steps.
    if (s->mEdgeX[a] > s->mEdgeX[b] || (s->mEdgeX[a] == s->mEdgeX[b] && s->mEdgeStep[a] > s->mEdgeStep[b]))
        l = b, r = a;
    // Unsigned copies, because stepping past the range must wrap and signed overflow is undefined.
    uint32_t xl = uint32_t(s->mEdgeX[l]), xr = uint32_t(s->mEdgeX[r]);
    for (int y = first; y < end; ++y) {
        // Edges carry 12 fraction bits, and stop is exclusive. An edge at 10.5 is stored as 43008:
        // as the left edge it starts at pixel 10, as the right edge it stops before 11.
        int start = std::max(int32_t(xl + 2047u) >> 12, s->mClipRect.left);
        int stop = std::min(int32_t(xr + 2048u) >> 12, s->mClipRect.right);
        // The colour row steps by a stride in bytes, but the depth row by the width in entries.
        uint32_t* row = reinterpret_cast<uint32_t*>(s->mBucket.mRow0 + ptrdiff_t(y) * s->mBucket.mRowStride);
        int32_t* zRow = s->mZBuffer + ptrdiff_t(y) * s->mBucket.mWidth;
        // Evaluated at the clipped start, so columns cut off on the left do not shift the depth.
        uint32_t z = uint32_t(s->DepthAt(start, y));
        for (int x = start; x < stop; ++x, z += uint32_t(s->mDzDx))
            if (int32_t(z) > zRow[x]) {
                // The test is strict, so at equal depths the earlier pixel stays.
                zRow[x] = int32_t(z);
                row[x] = s->mColor;
            }
        xl += uint32_t(s->mEdgeStep[l]);
        xr += uint32_t(s->mEdgeStep[r]);
    }
    // Moves both stored edges on by n rows in one step. Modulo 2^32 the product equals n
    // additions, so this matches the loop's own xl and xr.
    const uint32_t n = uint32_t(end - first);
    s->mEdgeX[l] = int32_t(uint32_t(s->mEdgeX[l]) + uint32_t(s->mEdgeStep[l]) * n);
    s->mEdgeX[r] = int32_t(uint32_t(s->mEdgeX[r]) + uint32_t(s->mEdgeStep[r]) * n);
    return end;
}

/// Triangles of about `side` pixels over a 512 x 512 bucket.
std::vector<CPB_Point3d> Triangles(float side, int count) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(0, 512 - side), unit(0, 1);
    std::vector<CPB_Point3d> points;
    for (int i = 0; i < count; ++i) {
        const float x = at(rng), y = at(rng);
        points.push_back({x, y, unit(rng)});
        // The corners stay within a square of the given side, which lies inside the bucket. They
        // have depths of their own, so the depth gradients are not trivially zero.
        points.push_back({x + side, y + unit(rng) * side, unit(rng)});
        points.push_back({x + unit(rng) * side, y + side, unit(rng)});
    }
    return points;
}

/// A 512 x 512 bucket with depth, drawn into by one span procedure.
struct Drawing {
    GuardedBucket target{512, 512, 32};
    CPB_Scanner scanner;

    explicit Drawing(PB_SpanProc proc) {
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.mScanProc = proc;
    }

    void Draw(const std::vector<CPB_Point3d>& points) {
        // Every run starts from the far plane, so that both draw the same pixels.
        std::fill_n(target.ZBuffer(), 512 * 512, INT32_MIN);
        for (size_t i = 0; i < points.size(); i += 3) {
            const unsigned indices[] = {unsigned(i), unsigned(i + 1), unsigned(i + 2)};
            const int edges = scanner.SetUpScanner(points.data(), indices, 3);
            // A span needs a left and a right edge, so fewer than two leave nothing to scan.
            if (edges < 2)
                continue;
            // The index of the first point, so overlapping triangles get different colours: 0, 3,
            // 6 and so on.
            scanner.mColor = uint32_t(i);
            // Has to come before the scan, which reads the depth and its step along x for this
            // triangle.
            scanner.ComputePlaneGradients(&points[i], &points[i + 1], &points[i + 2]);
            scanner.ScanEdgesProc(unsigned(edges));
        }
    }
};

void FlatTrianglesWithDepth(benchmark::State& state) {
    const std::vector<CPB_Point3d> points = Triangles(float(state.range(0)), 20000);
    // Separate buckets and scanners, so neither procedure sees the depths or edges the other left
    // behind.
    Drawing instance(TPB_FlatProc<CPB_ScanPixel32>::ScanColorAndZ), literal(LiteralColorAndZ);
    ReportRatio(
        state, [&] { instance.Draw(points); }, [&] { literal.Draw(points); });
}

}  // namespace

// The flat depth-tested instance over the same span written by hand.
BENCHMARK(FlatTrianglesWithDepth)->Arg(8)->Arg(32)->Arg(128)->Iterations(10);
