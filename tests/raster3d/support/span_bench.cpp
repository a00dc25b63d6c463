/*
 * Draws random spans with a span drawer and with the reference, and reports the first one on which
 * they differ. For each span CompareWithReference makes a Scene, fills surfaces and depths at
 * random, copies the destination and depth buffer, and runs both drawers on one scanner, pointed
 * first at one copy and then at the other. Written memory, returned lines and edge positions must
 * agree, and the inputs must be unchanged. The 16-bit layout and environment dither are global, so
 * scope objects set them for the run and reset them afterwards.
 */
#include "tests/raster3d/support/span_bench.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_texture.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr int kGuardBytes = 64;
constexpr uint32_t kTexturePad = 0xD00DFEED;  // what lies in a texture's row padding, so that reading it shows
constexpr int kWidth = 141, kHeight = 16;     // wide enough for perspective runs of 64 and more

// One engine supplies the draws for a run, so a seed and a span number lead back to the same
// scene. Adding, removing or reordering a draw changes what follows it for a given seed.
class Random {
public:
    explicit Random(uint32_t seed) : fEngine(seed) {}
    // Both ends are included. The bounds are 64 bits wide so that callers can compute them without
    // overflow, but they must fit int32_t for the result to keep its value.
    int32_t Int(int64_t lo, int64_t hi) {
        return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(fEngine));
    }
    uint32_t Word() { return static_cast<uint32_t>(fEngine()); }
    bool OneIn(int n) { return Int(0, n - 1) == 0; }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(fEngine); }

private:
    std::mt19937 fEngine;
};

/// Pixels in memory of their own: exactly sized, so that a read past the end is an error the address checker sees,
/// with guard bytes around them and in each row's padding.
class Surface {
public:
    Surface(int width, int height, int depth, bool topDown, int padBytes, int guardBytes)
        : fWidth(width), fHeight(height), fDepth(depth), fTopDown(topDown), fGuard(guardBytes) {
        // A row of 141 pixels at 16 bits with 8 bytes of padding takes 290 bytes.
        fRowBytes = width * (depth / 8) + padBytes;
        fSize = size_t(fRowBytes) * height + 2 * size_t(guardBytes);
        fMemory = std::make_unique<uint8_t[]>(fSize);
        std::memset(fMemory.get(), kGuard, fSize);
        Describe();
    }
    // The copy gets memory and a descriptor of its own, then the bytes, guards and padding
    // included. A copied descriptor would still lead to the other surface's pixels. The padding is
    // worked back from the row size.
    Surface(const Surface& other)
        : Surface(other.fWidth, other.fHeight, other.fDepth, other.fTopDown,
                  other.fRowBytes - other.fWidth * other.fDepth / 8, other.fGuard) {
        std::memcpy(fMemory.get(), other.fMemory.get(), fSize);
    }
    Surface& operator=(const Surface&) = delete;

    const CPB_PixelBucket& Bucket() const { return fBucket; }
    // Compares the whole block, so a change in the padding or guards counts as a difference too.
    bool operator==(const Surface& other) const {
        return fSize == other.fSize && std::memcmp(fMemory.get(), other.fMemory.get(), fSize) == 0;
    }
    /// Whether every byte outside the pixels is still what it was made with.
    bool Intact(uint8_t pad) const {
        const int data = fWidth * fDepth / 8;
        for (size_t i = 0; i < fSize; ++i) {
            // Signed, so that bytes of the front guard get negative offsets and count as outside
            // the rows.
            const ptrdiff_t inside = ptrdiff_t(i) - fGuard;
            const bool inRows = inside >= 0 && inside < ptrdiff_t(fRowBytes) * fHeight;
            // Padding may hold another value than the outer guards, but it must be one repeated
            // byte. Textures padded with the four-byte pattern are compared with a copy instead.
            const uint8_t expected = inRows ? pad : kGuard;
            if ((!inRows || inside % fRowBytes >= data) && fMemory[i] != expected)
                return false;
        }
        return true;
    }
    uint32_t Pixel(int x, int y) const {
        // Starts at zero because only depth / 8 bytes are copied in; the rest of the word must not
        // vary.
        uint32_t v = 0;
        std::memcpy(&v, fBucket.PixelPtr(x, y), size_t(fDepth / 8));
        return v;
    }
    void SetPixel(int x, int y, uint32_t v) { std::memcpy(fBucket.PixelPtr(x, y), &v, size_t(fDepth / 8)); }
    /// Row y from `pixels`, a row's worth in the surface's depth.
    void SetRow(int y, const void* pixels) {
        std::memcpy(fBucket.PixelPtr(0, y), pixels, size_t(fWidth) * size_t(fDepth / 8));
    }
    // The pattern's byte is chosen by the offset within the row, lowest byte first, so the padding
    // looks alike in each row. Pixels and outer guards are left alone.
    void FillPadding(uint32_t pattern) {
        const int data = fWidth * fDepth / 8;
        for (int y = 0; y < fHeight; ++y)
            for (int i = data; i < fRowBytes; ++i)
                fMemory[size_t(fGuard) + size_t(y) * fRowBytes + i] = uint8_t(pattern >> (8 * (i % 4)));
    }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

private:
    // Runs once the memory exists, because the descriptor is given its address.
    void Describe() {
        PB_DescribeBucket(&fBucket, fMemory.get() + fGuard, fRowBytes, fWidth, fHeight, fDepth, fDepth, fDepth / 8,
                          fTopDown, 0);
    }

    int fWidth, fHeight, fDepth;
    bool fTopDown;
    // Guard bytes at each end. Textures and maps use 0, so that the first byte past their rows is
    // already outside the allocation.
    int fGuard;
    int fRowBytes = 0;
    size_t fSize = 0;
    std::unique_ptr<uint8_t[]> fMemory;
    CPB_PixelBucket fBucket;
};

/// A depth buffer with guards on both sides.
class Depths {
public:
    // Rows are packed, kWidth depths each. Row0 works out its address on each call, so the default
    // copy is independent of its source, which a Surface would not be.
    Depths() : fMemory(size_t(kWidth) * kHeight + 2 * kGuardWords, kGuardWord) {}
    int32_t* Row0() { return fMemory.data() + kGuardWords; }
    bool operator==(const Depths& other) const { return fMemory == other.fMemory; }
    bool Intact() const {
        // Index i checks the front guard and, counted from the end, the back guard.
        for (size_t i = 0; i < kGuardWords; ++i)
            if (fMemory[i] != kGuardWord || fMemory[fMemory.size() - 1 - i] != kGuardWord)
                return false;
        return true;
    }
    int32_t At(int x, int y) const { return fMemory[kGuardWords + size_t(y) * kWidth + x]; }

private:
    static constexpr size_t kGuardWords = 16;
    static constexpr int32_t kGuardWord = static_cast<int32_t>(0xA5A5A5A5);
    std::vector<int32_t> fMemory;
};

// Returns null for a value outside the enumeration. The caller finds out by dynamic_cast which
// further fields the scanner has.
std::unique_ptr<CPB_Scanner> MakeScanner(ScannerKind kind) {
    switch (kind) {
        case ScannerKind::kFlat: return std::make_unique<CPB_Scanner>();
        case ScannerKind::kGouraud: return std::make_unique<CPB_ScannerGouraud>();
        case ScannerKind::kTextureRGB: return std::make_unique<CPB_ScannerTextureRGB>();
        case ScannerKind::kTexture: return std::make_unique<CPB_ScannerTexture>();
        case ScannerKind::kEnv: return std::make_unique<CPB_ScannerEnv>();
    }
    return nullptr;
}

/// One span's random state, and the buffers it draws into.
struct Scene {
    // The two edge slots of the span. MakeScene keeps them different, since each slot holds one
    // position and one step.
    unsigned a = 0, b = 1;
    // Lines from first up to but not including end; end may lie at or before first, which makes
    // the span empty.
    int first = 0, end = 0;
    CPB_Rect clip;
    // Edge positions and their steps per line, with 4096 units to a pixel.
    int32_t edgeX[2] = {}, edgeStep[2] = {};
    // The planes are anchored at pixel (planeX, planeY): z0, c0, u0 and v0 are values there, and
    // the steps lead from it to other pixels.
    int32_t planeX = 0, planeY = 0, z0 = 0, dzdx = 0, dzdy = 0, zTranslate = 0;
    int32_t c0[3] = {}, cdx[3] = {}, cdy[3] = {};
    int32_t u0 = 0, v0 = 0, dudx = 0, dvdx = 0, dudy = 0, dvdy = 0;
    float zf = 0, uf = 0, vf = 0, dzdxf = 0, dudxf = 0, dvdxf = 0, dzdyf = 0, dudyf = 0, dvdyf = 0;
    int32_t alpha = 256, mip = 0;
    uint32_t color = 0;
    bool inverseTable = true, auxIsDest = true;
    int texWidth = 1, texHeight = 1, texPad = 0;
    bool texTopDown = true;
    int envWidth = 256, envHeight = 256, envPad = 0;
    bool envTopDown = true, envTint = false;
    int32_t light[3] = {255, 255, 255};  ///< the environment light channels, 0..255
    int bumpWidth = 1, bumpHeight = 1, bumpPad = 0;
    bool bumpTopDown = true;
    int8_t bumpOffsets[16] = {};

    std::string Describe() const {
        std::ostringstream o;
        o << "edges " << a << "(x " << edgeX[0] << " step " << edgeStep[0] << ") " << b << "(x " << edgeX[1] << " step "
          << edgeStep[1] << ") lines " << first << ".." << end << " clip " << clip.left << "," << clip.top << ","
          << clip.right << "," << clip.bottom << "; plane at " << planeX << "," << planeY << " z " << z0 << " " << dzdx
          << " " << dzdy << " +" << zTranslate << "; rgb " << c0[0] << " " << cdx[0] << " " << cdy[0] << " / " << c0[1]
          << " " << cdx[1] << " " << cdy[1] << " / " << c0[2] << " " << cdx[2] << " " << cdy[2] << "; uv " << u0 << " "
          << dudx << " " << dudy << " / " << v0 << " " << dvdx << " " << dvdy << "; float z " << zf << " " << dzdxf
          << " " << dzdyf << " uz " << uf << " " << dudxf << " " << dudyf << " vz " << vf << " " << dvdxf << " "
          << dvdyf << "; alpha " << alpha << " mip " << mip << " color 0x" << std::hex << color << std::dec
          << (inverseTable ? " inverse table" : " identity table") << (auxIsDest ? " source=dest" : " source apart")
          << "; texture " << texWidth << "x" << texHeight << " pad " << texPad
          << (texTopDown ? " top-down" : " bottom-up") << "; environment map " << envWidth << "x" << envHeight
          << " pad " << envPad << (envTopDown ? " top-down" : " bottom-up") << " light " << light[0] << " " << light[1]
          << " " << light[2] << (envTint ? " tinted" : "") << "; bump map " << bumpWidth << "x" << bumpHeight << " pad "
          << bumpPad << (bumpTopDown ? " top-down" : " bottom-up") << " offsets";
        // Printed as int, because an int8_t would come out as a character.
        for (int8_t offset : bumpOffsets)
            o << " " << int{offset};
        return o.str();
    }
};

/// Channel planes within [lo, hi] over the whole bucket.
void InRangePlanes(Random& r, int32_t lo, int32_t hi, int32_t& q0, int32_t& dqdx, int32_t& dqdy, int32_t planeX,
                   int32_t planeY) {
    // For channels from 0 to 33554431, half is 16777215. The step across is then at most 16777215
    // / 342 = 49056 and the step down at most 16777215 / 92 = 182361.
    const int64_t half = (int64_t{hi} - lo) / 2;
    const int64_t sx = r.Int(-half / (2 * kWidth + 60), half / (2 * kWidth + 60));
    const int64_t sy = r.Int(-half / (2 * kHeight + 60), half / (2 * kHeight + 60));
    dqdx = static_cast<int32_t>(sx);
    dqdy = static_cast<int32_t>(sy);
    // The anchor may lie off the bucket; the value at pixel (0, 0) is held to the middle band.
    const int64_t mid = lo + half;
    // What the slopes leave over, counting 30 pixels beyond the bucket. At the steepest slopes
    // above they use 49056 * 171 + 182361 * 46 = 16777182, so 33 remain and the range is still
    // kept.
    const int64_t spread = half - std::abs(sx) * (kWidth + 30) - std::abs(sy) * (kHeight + 30);
    const int64_t at00 = mid + r.Int(-std::max<int64_t>(spread / 2, 0), std::max<int64_t>(spread / 2, 0));
    // Moves the value from pixel (0, 0) to the anchor. The sum is made in 64 bits and cut to 32,
    // so a far anchor wraps and does not overflow.
    q0 = static_cast<int32_t>(at00 + sx * planeX + sy * planeY);
}

// Mixes flat, shallow and steep steps with arbitrary words, which two of the seven draws give.
// INT32_MIN has a case of its own because its negation does not fit the type.
int32_t DepthStep(Random& r) {
    switch (r.Int(0, 6)) {
        case 0: return 0;
        case 1: return r.Int(-31, 31);
        case 2: return r.Int(-2047, 2047);
        case 3: return r.Int(-0x7FFFF, 0x7FFFF);
        case 4: return INT32_MIN;
        default: return static_cast<int32_t>(r.Word());
    }
}

/// Whether the spans read the environment map: alone, or under a texture.
bool ReadsEnvMap(const SpanSwitches& sw) {
    return sw.colour == SpanSwitches::Colour::kEnvironment || sw.colour == SpanSwitches::Colour::kEnvironmentTexel;
}

/// A bump map for the scene's texture, and the offsets its nibbles select.
void MakeBump(Random& r, bool inRange, Scene& s) {
    // Mostly the texture's own size; else smaller, as when the texture is bound anew or has no mip map to pick the
    // bump map's level with, or any size at all.
    s.bumpWidth = s.texWidth, s.bumpHeight = s.texHeight;
    // In range the bump map keeps the texture's size, and no number is drawn to choose.
    switch (inRange ? 0 : r.Int(0, 5)) {
        case 1:
            // A width of 64 shifted by 3 gives 8. A width of 1 would shift to 0, so the size is
            // held to at least one texel.
            s.bumpWidth = std::max(1, s.texWidth >> r.Int(1, 3));
            s.bumpHeight = std::max(1, s.texHeight >> r.Int(0, 3));
            break;
        case 2: s.bumpWidth = r.Int(1, 40), s.bumpHeight = r.Int(1, 40); break;
        default: break;
    }
    // Not rounded to four bytes, unlike the padding of the textures and environment maps.
    s.bumpPad = r.Int(0, 3);
    s.bumpTopDown = inRange || r.OneIn(2);
    // As the scanner starts, as a strength sets them, or any bytes.
    const int kind = r.Int(0, 2);
    // Drawn for each kind, though only the second reads it, so the number of draws up to here does
    // not depend on kind.
    const int32_t strength = r.Int(-4096, 4096);
    for (int n = 0; n < 16; ++n) {
        const int32_t offset = kind == 0 ? 4 * (n - 7) : kind == 1 ? ((n - 7) * strength) >> 8 : r.Int(-128, 127);
        // Keeps the low byte. With strength 4096 and n = 15 the offset is 8 * 4096 >> 8 = 128,
        // which is stored as -128.
        s.bumpOffsets[n] = static_cast<int8_t>(static_cast<uint8_t>(offset));
    }
}

int32_t Alpha(Random& r, const SpanSwitches& sw) {
    using O = SpanSwitches::Opacity;
    const bool perTexel = sw.opacity == O::kTexelAlpha || sw.opacity == O::kMask || sw.opacity == O::kMapAlpha;
    // Values at and next to the ends of the range, with some between, which uniform draws would
    // seldom hit.
    const int32_t special[] = {0, 1, 7, 8, 9, 82, 83, 128, 248, 249, 254, 255};
    if (sw.screenDoor || sw.opacity == O::kConstant || sw.opacity == O::kFlat)
        return r.OneIn(2) ? special[r.Int(0, 11)] : r.Int(0, 255);
    // With alpha in the texel the constant alpha may also be 256, the scene's default; the
    // constant cases above stop at 255.
    if (perTexel)
        return r.OneIn(3) ? 256 : r.OneIn(2) ? special[r.Int(0, 11)] : r.Int(0, 256);
    // Opaque spans never read it.
    return r.OneIn(2) ? 256 : static_cast<int32_t>(r.Word());
}

// Builds the state in order of dependence: the anchor before the channel planes computed from it,
// and the texture size before the bump map that copies it. Later blocks overwrite earlier values
// on purpose, so a rare case replaces an ordinary one. With inRange the out-of-range branches are
// skipped.
Scene MakeScene(Random& r, const SpanSwitches& sw, bool inRange, bool wildAnchors) {
    Scene s;
    s.a = static_cast<unsigned>(r.Int(0, CPB_Scanner::kMaxEdges - 1));
    do
        s.b = static_cast<unsigned>(r.Int(0, CPB_Scanner::kMaxEdges - 1));
    while (s.b == s.a);
    // Left is 0 to 47 and right 94 to 141, top 0 to 5 and bottom 10 to 16, so the clip is never
    // empty and never leaves the bucket.
    s.clip.left = r.Int(0, kWidth / 3);
    s.clip.right = r.Int(2 * kWidth / 3, kWidth);
    s.clip.top = r.Int(0, kHeight / 3);
    s.clip.bottom = r.Int(2 * kHeight / 3, kHeight);
    s.first = r.Int(s.clip.top, s.clip.bottom);
    // One span in 16 ends at or before its first line, and others are empty by chance. The drawers
    // must agree on the returned line there too.
    s.end = r.OneIn(16) ? r.Int(s.clip.top, s.first) : r.Int(s.first, s.clip.bottom);
    const bool wild = !inRange && r.OneIn(6);
    for (int e = 0; e < 2; ++e) {
        // Ordinary edges start up to 12 pixels outside the bucket on either side and move at most
        // 3 pixels a line, so many need clipping. Wild ones are any 32 bits, and the two may be in
        // either order.
        s.edgeX[e] = wild ? static_cast<int32_t>(r.Word()) : r.Int(-12 * 4096, (kWidth + 12) * 4096);
        s.edgeStep[e] = wild ? static_cast<int32_t>(r.Word()) : r.Int(-3 * 4096, 3 * 4096);
    }
    // In range, the anchor lies above and left of the bucket, where the planes are kept in range from.
    s.planeX = inRange ? r.Int(-30, 0) : r.Int(-30, kWidth + 30);
    s.planeY = inRange ? r.Int(-30, 0) : r.Int(-30, kHeight + 30);
    if (!inRange && wildAnchors && r.OneIn(10)) {
        // An anchor from a vertex that no float could hold.
        s.planeX = r.OneIn(2) ? INT32_MIN : static_cast<int32_t>(r.Word());
        s.planeY = r.OneIn(2) ? INT32_MIN : static_cast<int32_t>(r.Word());
    }
    s.z0 = static_cast<int32_t>(r.Word());
    s.dzdx = DepthStep(r);
    s.dzdy = r.OneIn(3) ? 0 : static_cast<int32_t>(r.Word());
    s.zTranslate = r.OneIn(2) ? 0 : static_cast<int32_t>(r.Word());
    if (r.OneIn(4))
        s.dzdx = s.dzdy = 0;  // one depth, met exactly by some stored ones

    // Channels: the 16-bit Gouraud dither reaches one level more than the 8.17 range.
    const bool dither16 = sw.destDepth == 16 && sw.colour == SpanSwitches::Colour::kGouraud;
    // Leaves 0xF8000 of headroom, 31/32 of a five-bit level (8 << 17 = 0x100000), so the top falls
    // from 33554431 to 32538623 and the dither cannot carry past the range.
    const int32_t top = dither16 ? (1 << 25) - 1 - 0xF8000 : (1 << 25) - 1;
    for (int c = 0; c < 3; ++c) {
        if (inRange || r.OneIn(2)) {
            InRangePlanes(r, 0, top, s.c0[c], s.cdx[c], s.cdy[c], s.planeX, s.planeY);
        } else {
            // These planes may leave the range within the span, which makes both drawers handle
            // channel values below 0 and above the top.
            s.c0[c] = r.OneIn(2) ? static_cast<int32_t>(r.Word()) : r.Int(-(1 << 26), 1 << 26);
            s.cdx[c] = r.Int(-(1 << 22), 1 << 22);
            s.cdy[c] = r.Int(-(1 << 22), 1 << 22);
        }
    }

    s.mip = r.OneIn(8) ? r.Int(0, 40) : r.Int(0, 3);
    const int sizes[] = {1, 2, 4, 8, 16, 32, 64};
    // Mostly powers of two, for which size - 1 is a full mask. One in six out-of-range scenes may
    // have another width, and height is drawn for separately.
    s.texWidth = !inRange && r.OneIn(6) ? r.Int(3, 40) : sizes[r.Int(0, 6)];
    s.texHeight = !inRange && r.OneIn(6) ? r.Int(3, 40) : sizes[r.Int(0, 6)];
    s.texPad = r.Int(0, 2) * 4;
    s.texTopDown = inRange || r.OneIn(2);
    if (inRange && sw.sampler == SpanSwitches::Sampler::kClampBilerp) {
        // Coordinates at or right of the first texel centre, which the bit test treats as the issue meant.
        s.u0 = r.Int(0x20000, 0x200000), s.v0 = r.Int(0x20000, 0x200000);
        // Steps are not negative, and in range the anchor lies above and left of the bucket, so
        // the coordinates never fall below their start.
        s.dudx = r.Int(0, 0x30000), s.dvdx = r.Int(0, 0x30000);
        s.dudy = r.Int(0, 0x30000), s.dvdy = r.Int(0, 0x30000);
    } else {
        s.u0 = static_cast<int32_t>(r.Word()), s.v0 = static_cast<int32_t>(r.Word());
        s.dudx = r.Int(-0x60000, 0x60000), s.dvdx = r.Int(-0x60000, 0x60000);
        s.dudy = r.Int(-0x60000, 0x60000), s.dvdy = r.Int(-0x60000, 0x60000);
    }
    // Perspective planes: depth q positive over the bucket, coordinates (u q, v q) of up to 64 texels.
    s.zf = r.Float(0.5f, 2.0f);
    s.dzdxf = r.Float(-0.004f, 0.004f);
    s.dzdyf = r.Float(-0.004f, 0.004f);
    const float lo = inRange && sw.sampler == SpanSwitches::Sampler::kClampBilerp ? 0.02f : -0.25f;
    // Scaling by zf sets the quotient at the anchor directly: zf = 2 and a draw of 0.25 give uf =
    // 0.5, and 0.5 / 2 is 0.25 again.
    s.uf = s.zf * r.Float(lo, 0.25f), s.vf = s.zf * r.Float(lo, 0.25f);
    s.dudxf = r.Float(0, 0.0004f), s.dvdxf = r.Float(0, 0.0004f);
    s.dudyf = r.Float(0, 0.0004f), s.dvdyf = r.Float(0, 0.0004f);
    if (!inRange && r.OneIn(5)) {
        // Depth through 0 on the span, or quotients far outside the fixed-point range.
        s.zf = r.Float(-0.05f, 0.05f);
        s.dzdxf = r.Float(-0.02f, 0.02f);
        s.uf = r.Float(-1e6f, 1e6f);
        s.dudxf = r.Float(-1e4f, 1e4f);
    }

    if (!inRange && r.OneIn(6)) {
        // Any bits at all: infinities, not-a-numbers, tiny and huge values.
        for (float* f : {&s.zf, &s.uf, &s.vf, &s.dzdxf, &s.dudxf, &s.dvdxf, &s.dzdyf, &s.dudyf, &s.dvdyf}) {
            const uint32_t bits = r.Word();
            // Copies the bits as they are; converting the number would never give a NaN or an
            // infinity.
            std::memcpy(f, &bits, sizeof bits);
        }
    }
    if (!inRange && r.OneIn(6))
        s.mip = static_cast<int32_t>(r.Word());  // only its low five bits count
    // Comes after the texture size is settled, since the bump map starts from it.
    if (sw.bump != SpanSwitches::Bump::kNone)
        MakeBump(r, inRange, s);
    if (ReadsEnvMap(sw)) {
        // The environment coordinates ride in the red and green planes; a constant one loses its fraction.
        for (int c = 0; c < 2; ++c)
            if (r.OneIn(5))
                s.cdx[c] = 0;
        const int sides[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};
        // In range the map is 256 x 256. Otherwise six draws in ten take sizes from the list, and
        // each special shape gets one in ten.
        switch (inRange ? 0 : r.Int(0, 9)) {
            case 0: s.envWidth = s.envHeight = 256; break;
            case 1: s.envWidth = 16384, s.envHeight = r.Int(1, 2); break;  // wider than the colour dither allows
            case 2: s.envWidth = 512, s.envHeight = r.OneIn(2) ? 64 : 300; break;
            case 3: s.envWidth = r.Int(3, 300), s.envHeight = r.Int(3, 60); break;
            default: s.envWidth = sides[r.Int(0, 8)], s.envHeight = sides[r.Int(0, 6)]; break;
        }
        s.envPad = r.Int(0, 2) * 4;
        s.envTopDown = inRange || r.OneIn(2);
        // A third of the channels are fully off or fully on, the ends of the range; the rest are
        // uniform.
        for (int32_t& l : s.light)
            l = r.OneIn(3) ? (r.OneIn(2) ? 0 : 255) : r.Int(0, 255);
        s.envTint = r.OneIn(2);
    }
    s.alpha = Alpha(r, sw);
    s.color = r.Word();
    s.inverseTable = r.OneIn(2);
    s.auxIsDest = r.OneIn(2);
    return s;
}

// Bits outside keep are cleared first. With texelAlpha about two pixels in three then get an alpha
// of 0 or 255, so that the fully clear and fully opaque cases come up often.
void FillRandom(Surface& surface, Random& r, bool texelAlpha, uint32_t keep = 0xFFFFFFFF) {
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            uint32_t v = r.Word() & keep;
            if (texelAlpha && !r.OneIn(3))
                v = (v & 0xFFFFFF) | (r.OneIn(2) ? 0u : 0xFF000000u);
            surface.SetPixel(x, y, v);
        }
}

/// Texels for environment maps: random colours, and alphas that are often fully one way or the other. The maps
/// are large, so the texels are made once and each map copies its rows from a random place among them.
const std::vector<uint32_t>& MapTexels() {
    static const std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> out(size_t{1} << 18);
        // Any fixed start but zero will do: the shifts and exclusive ors below would keep a zero
        // state at zero. The texels do not depend on the bench's seed.
        uint64_t state = 0x9E3779B97F4A7C15u;
        for (uint32_t& texel : out) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            const uint32_t v = static_cast<uint32_t>(state), pick = static_cast<uint32_t>(state >> 32);
            // A quarter of the texels get alpha 0, a quarter 255, and half a random alpha from the
            // top byte of pick, which the two selecting bits do not touch.
            const uint32_t alpha = (pick & 3) == 0 ? 0u : (pick & 3) == 1 ? 0xFF000000u : pick & 0xFF000000u;
            texel = (v & 0xFFFFFF) | alpha;
        }
        return out;
    }();
    return texels;
}

void FillMap(Surface& map, Random& r) {
    const std::vector<uint32_t>& texels = MapTexels();
    const size_t width = size_t(map.Width());
    // The last start that still leaves a full row. The widest map, 16384 texels, fits well within
    // the 262144 made.
    size_t at = size_t(r.Int(0, int64_t(texels.size() - width)));
    for (int y = 0; y < map.Height(); ++y, at += width) {
        // Rows follow one another in the pool until the next would run past its end; then a new
        // place is drawn.
        if (at + width > texels.size())
            at = size_t(r.Int(0, int64_t(texels.size() - width)));
        map.SetRow(y, texels.data() + at);
    }
}

// Copies the scene into the scanner's fields. Only slots a and b of the edge arrays are written,
// so the caller must fill the other slots before this call.
void Apply(const Scene& s, CPB_Scanner& scanner) {
    scanner.mClipRect = s.clip;
    scanner.mEdgeX[s.a] = s.edgeX[0], scanner.mEdgeStep[s.a] = s.edgeStep[0];
    scanner.mEdgeX[s.b] = s.edgeX[1], scanner.mEdgeStep[s.b] = s.edgeStep[1];
    scanner.mPlaneX = s.planeX, scanner.mPlaneY = s.planeY;
    scanner.mZ0 = s.z0, scanner.mDzDx = s.dzdx, scanner.mDzDy = s.dzdy, scanner.mZTranslate = s.zTranslate;
    scanner.mR0 = s.c0[0], scanner.mDrDx = s.cdx[0], scanner.mDrDy = s.cdy[0];
    scanner.mG0 = s.c0[1], scanner.mDgDx = s.cdx[1], scanner.mDgDy = s.cdy[1];
    scanner.mB0 = s.c0[2], scanner.mDbDx = s.cdx[2], scanner.mDbDy = s.cdy[2];
    scanner.mU0 = s.u0, scanner.mDuDx = s.dudx, scanner.mDuDy = s.dudy;
    scanner.mV0 = s.v0, scanner.mDvDx = s.dvdx, scanner.mDvDy = s.dvdy;
    scanner.mZ0F = s.zf, scanner.mDzDxF = s.dzdxf, scanner.mDzDyF = s.dzdyf;
    scanner.mU0F = s.uf, scanner.mDuDxF = s.dudxf, scanner.mDuDyF = s.dudyf;
    scanner.mV0F = s.vf, scanner.mDvDxF = s.dvdxf, scanner.mDvDyF = s.dvdyf;
    scanner.mAlpha = s.alpha;
    scanner.mMipLevel = s.mip;
    scanner.mColor = s.color;
    scanner.SetAlphaTableInvert(s.inverseTable ? 1 : 0);
}

/// The first pixel or depth at which two copies differ.
std::string FirstDifference(const Surface& got, const Surface& want, const Depths& gotZ, const Depths& wantZ) {
    std::ostringstream o;
    // Goes row by row and looks at the colour before the depth of the same pixel, so the report
    // names the first difference in that order.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (got.Pixel(x, y) != want.Pixel(x, y)) {
                o << "pixel (" << x << ", " << y << ") is 0x" << std::hex << got.Pixel(x, y) << ", the reference 0x"
                  << want.Pixel(x, y) << std::dec;
                return o.str();
            }
            if (gotZ.At(x, y) != wantZ.At(x, y)) {
                o << "depth (" << x << ", " << y << ") is " << gotZ.At(x, y) << ", the reference " << wantZ.At(x, y);
                return o.str();
            }
        }
    return "memory outside the pixels differs";
}

/// Sets a 16-bit layout and the tables that follow it, and puts 5-5-5 back afterwards.
class LayoutScope {
public:
    // The shifts are set before the tables, which depend on them; in the other order the tables
    // would belong to the previous layout.
    explicit LayoutScope(Layout16 layout) {
        PB_Set16BitShifts(layout.red, layout.green, layout.blue);
        InitMultiplyTables(1);
    }
    // The layout is global, so leaving it changed would affect whatever runs next in the same
    // process.
    ~LayoutScope() {
        PB_Set16BitShifts(5, 5, 5);
        InitMultiplyTables(1);
    }
    // A copy would reset the layout a second time, at the end of its own life.
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
};

/// Sets the environment dither for an amount, as the context does for its hint, and the start contents afterwards.
class EnvDitherScope {
public:
    explicit EnvDitherScope(int amount) { Set(amount); }
    // Amount 0 stands for the start contents, so the matrix is computed again and not saved and
    // restored.
    ~EnvDitherScope() { Set(0); }
    EnvDitherScope(const EnvDitherScope&) = delete;
    EnvDitherScope& operator=(const EnvDitherScope&) = delete;

private:
    static void Set(int amount) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                gEnvDitherMatrix[y][x] = ReferenceEnvDither(amount, x, y);
    }
};

}  // namespace

// Returns an empty string when all spans agree, else a description of the first that does not. The
// drawer runs before the reference, and both must start from the same pixels, depths and edges.
std::string CompareWithReference(const SpanDrawer& drawer, const SpanSwitches& sw, ScannerKind kind,
                                 const BenchOptions& options) {
    // Both scopes last until the function returns, so the early return on a fault resets the
    // global state as well.
    const LayoutScope layout(options.layout);
    const EnvDitherScope envDither(sw.envDither);
    Random r(options.seed);
    std::unique_ptr<CPB_Scanner> scanner = MakeScanner(kind);
    // Null for a scanner that is not a CPB_ScannerGouraud or derived from it; the texture, blend
    // source and bump fields are then left alone.
    auto* textured = dynamic_cast<CPB_ScannerGouraud*>(scanner.get());
    for (int i = 0; i < options.spans; ++i) {
        const Scene scene = MakeScene(r, sw, options.inRange, options.wildAnchors);
        const int pad = r.Int(0, 3) * 4;
        Surface destA(kWidth, kHeight, sw.destDepth, options.topDown, pad, kGuardBytes);
        const uint32_t fields = static_cast<uint32_t>(grmask16 | ggmask16 | gbmask16);
        // With spareBitsClear, bits of a 16-bit pixel that belong to no colour field start at
        // zero. Otherwise they are random, and the drawers must treat them alike.
        FillRandom(destA, r, false, options.spareBitsClear && sw.destDepth == 16 ? fields : 0xFFFFFFFF);
        Surface source(kWidth, kHeight, sw.destDepth, options.topDown, pad, kGuardBytes);
        FillRandom(source, r, false);
        const bool texel8 = sw.sampler == SpanSwitches::Sampler::kDithered;
        Surface texture(scene.texWidth, scene.texHeight, texel8 ? 8 : 32, scene.texTopDown, scene.texPad, 0);
        FillRandom(texture, r, sw.opacity == SpanSwitches::Opacity::kTexelAlpha);
        texture.FillPadding(kTexturePad);
        const bool env = ReadsEnvMap(sw);
        // Spans that read no map get a single texel, which spares filling a large map for each of
        // them.
        Surface envMap(env ? scene.envWidth : 1, env ? scene.envHeight : 1, 32, scene.envTopDown, scene.envPad, 0);
        FillMap(envMap, r);
        envMap.FillPadding(kTexturePad);
        const bool bumped = sw.bump != SpanSwitches::Bump::kNone;
        Surface bump(scene.bumpWidth, scene.bumpHeight, 8, scene.bumpTopDown, scene.bumpPad, 0);
        if (bumped)
            FillRandom(bump, r, false);
        bump.FillPadding(kTexturePad);
        if (auto* e = dynamic_cast<CPB_ScannerEnv*>(scanner.get())) {
            e->SetEnvMap(&envMap.Bucket());
            e->mEnvTint = scene.envTint;
            e->mEnvR = scene.light[0], e->mEnvG = scene.light[1], e->mEnvB = scene.light[2];
            // The 16-bit light keeps five bits and scales them by 256: 200 gives 25 and then 6400,
            // and its half below is 3200.
            e->mEnvR16 = (scene.light[0] >> 3) << 8, e->mEnvG16 = (scene.light[1] >> 3) << 8;
            e->mEnvB16 = (scene.light[2] >> 3) << 8;
            e->mEnvR16Half = e->mEnvR16 >> 1, e->mEnvG16Half = e->mEnvG16 >> 1, e->mEnvB16Half = e->mEnvB16 >> 1;
        }
        Depths depthA;
        // Without slopes every pixel of the span has one depth; stored depths then lie on it or next to it.
        const bool level = scene.dzdx == 0 && scene.dzdy == 0;
        // Added as unsigned so that the sum wraps; signed overflow would be undefined.
        const uint32_t z = static_cast<uint32_t>(scene.z0) + static_cast<uint32_t>(scene.zTranslate);
        // On a level span the stored depths are one below, equal to or one above the span's, so
        // the depth test meets equality, which random words would almost never give.
        for (int k = 0; k < kWidth * kHeight; ++k)
            depthA.Row0()[k] = static_cast<int32_t>(level ? z + static_cast<uint32_t>(r.Int(-1, 1)) : r.Word());
        // The copies are made before anything is drawn. The destination and depth copies are the
        // reference's start, and the others show whether an input was written to.
        Surface destB(destA);
        Depths depthB(depthA);
        const Surface sourceBefore(source);
        const Surface textureBefore(texture);
        const Surface envBefore(envMap);
        const Surface bumpBefore(bump);

        // Unused slots hold noise, so a drawer that reads or changes the wrong edge shows up in
        // the comparison. Apply then sets the two slots in use.
        for (int e = 0; e < CPB_Scanner::kMaxEdges; ++e)
            scanner->mEdgeX[e] = static_cast<int32_t>(r.Word()), scanner->mEdgeStep[e] = static_cast<int32_t>(r.Word());
        Apply(scene, *scanner);
        // Directs the scanner at one pair of buffers. It must run before each draw, or the second
        // drawer would go on in the first one's output.
        const auto point = [&](Surface& dest, Depths& depth) {
            scanner->mBucket = dest.Bucket();
            scanner->mZBuffer = depth.Row0();
            if (textured) {
                textured->mTexture = &texture.Bucket();
                // A width of 16 gives mask 15, which reaches each column. A width of 5 gives 4,
                // which reaches only columns 0 and 4 but stays inside the texture.
                textured->mTexMaskU = scene.texWidth - 1;
                textured->mTexMaskV = scene.texHeight - 1;
                // When the source is the destination it must be the copy now being drawn into, so
                // that the blend reads pixels this drawer has already changed.
                textured->mAuxBucket = scene.auxIsDest ? dest.Bucket() : source.Bucket();
                textured->mTexture2 = bumped ? &bump.Bucket() : nullptr;
                std::copy(std::begin(scene.bumpOffsets), std::end(scene.bumpOffsets), textured->mBumpOffsets);
            }
        };
        // Drawing may move the edges, so their positions are kept here and put back before the
        // reference runs.
        std::vector<int32_t> edgesBefore(scanner->mEdgeX, scanner->mEdgeX + CPB_Scanner::kMaxEdges);
        point(destA, depthA);
        const int gotEnd = drawer(scanner.get(), scene.a, scene.b, scene.first, scene.end);
        std::vector<int32_t> edgesGot(scanner->mEdgeX, scanner->mEdgeX + CPB_Scanner::kMaxEdges);
        std::copy(edgesBefore.begin(), edgesBefore.end(), scanner->mEdgeX);
        point(destB, depthB);
        const int wantEnd = ReferenceSpan(sw, scanner.get(), scene.a, scene.b, scene.first, scene.end);
        std::vector<int32_t> edgesWant(scanner->mEdgeX, scanner->mEdgeX + CPB_Scanner::kMaxEdges);

        std::string fault;
        // The checks go from memory outside the buffers to the pixels, and the first fault found
        // is the one reported. The reference's guards are checked too, since a comparison with
        // broken output would mean nothing.
        if (!destA.Intact(kGuard) || !depthA.Intact())
            fault = "wrote outside the destination or depth buffer";
        else if (!destB.Intact(kGuard) || !depthB.Intact())
            fault = "the reference wrote outside the destination or depth buffer";
        else if (!(source == sourceBefore) || !(texture == textureBefore) || !(envMap == envBefore) ||
                 !(bump == bumpBefore))
            fault = "wrote into the blend source, texture, environment map or bump map";
        else if (gotEnd != wantEnd)
            fault = "returned " + std::to_string(gotEnd) + ", the reference " + std::to_string(wantEnd);
        else if (edgesGot != edgesWant)
            fault = "left the edges at " + std::to_string(edgesGot[scene.a]) + ", " +
                    std::to_string(edgesGot[scene.b]) + ", the reference at " + std::to_string(edgesWant[scene.a]) +
                    ", " + std::to_string(edgesWant[scene.b]);
        else if (!(destA == destB) || !(depthA == depthB))
            fault = FirstDifference(destA, destB, depthA, depthB);
        if (!fault.empty()) {
            std::ostringstream o;
            // The switches, layout, row order, seed and span number are what is needed to run the
            // same case again.
            o << sw.Describe() << ", layout " << options.layout.red << "-" << options.layout.green << "-"
              << options.layout.blue << (options.topDown ? " top-down" : " bottom-up") << ", seed " << options.seed
              << " span " << i << ": " << fault << "; " << scene.Describe();
            return o.str();
        }
    }
    return {};
}
