#include "gfx/image/yuv420_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/image/pixel32.h"
#include "gfx/image/qk_image.h"
#include "gfx/image/vector_level.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kRedWeight = 0.2126;  // BT.709's share of each primary in luma.
constexpr double kBlueWeight = 0.0722;
constexpr double kGreenWeight = 1 - kRedWeight - kBlueWeight;
constexpr double kLumaRange = 219.0 / 255;  // Studio range: 16 to 235, and 16 to 240 for the differences.
constexpr double kDifferenceRange = 224.0 / 255 / 2;

/// Luma is the weighted sum of a pixel's primaries in 17.15 fixed point; a colour difference that of four pixels'
/// sums in 16.16, two of its bits standing for the division by four.
constexpr int kLumaBits = 15;
constexpr int kDifferenceBits = 16;
constexpr int kDifferenceScale = 1 << (kDifferenceBits - 2);

constexpr int16_t Fixed(double value, int scale) {
    return int16_t(value < 0 ? value * scale - 0.5 : value * scale + 0.5);
}

constexpr int16_t kLumaRed = Fixed(kRedWeight * kLumaRange, 1 << kLumaBits);
constexpr int16_t kLumaGreen = Fixed(kGreenWeight * kLumaRange, 1 << kLumaBits);
constexpr int16_t kLumaBlue = Fixed(kBlueWeight * kLumaRange, 1 << kLumaBits);
constexpr int32_t kLumaBias = (16 << kLumaBits) + (1 << (kLumaBits - 1));

// The weights of a difference add up to nothing, so that greys have none.
constexpr int16_t kBlueDiffRed = Fixed(-kRedWeight / (1 - kBlueWeight) * kDifferenceRange, kDifferenceScale);
constexpr int16_t kBlueDiffGreen = Fixed(-kGreenWeight / (1 - kBlueWeight) * kDifferenceRange, kDifferenceScale);
constexpr int16_t kBlueDiffBlue = int16_t(-kBlueDiffRed - kBlueDiffGreen);
constexpr int16_t kRedDiffGreen = Fixed(-kGreenWeight / (1 - kRedWeight) * kDifferenceRange, kDifferenceScale);
constexpr int16_t kRedDiffBlue = Fixed(-kBlueWeight / (1 - kRedWeight) * kDifferenceRange, kDifferenceScale);
constexpr int16_t kRedDiffRed = int16_t(-kRedDiffGreen - kRedDiffBlue);
constexpr int32_t kDifferenceBias = (128 << kDifferenceBits) + (1 << (kDifferenceBits - 1));

uint8_t LumaOf(Pixel32 pixel) {
    return uint8_t((kLumaRed * pixel.r + kLumaGreen * pixel.g + kLumaBlue * pixel.b + kLumaBias) >> kLumaBits);
}

/// The two differences of the square whose pixels' primaries add up to these sums.
void DifferencesOf(int red, int green, int blue, uint8_t* blueDifference, uint8_t* redDifference) {
    const auto stored = [](int value) { return uint8_t(std::clamp(value >> kDifferenceBits, 0, 255)); };
    *blueDifference = stored(kBlueDiffRed * red + kBlueDiffGreen * green + kBlueDiffBlue * blue + kDifferenceBias);
    *redDifference = stored(kRedDiffRed * red + kRedDiffGreen * green + kRedDiffBlue * blue + kDifferenceBias);
}

/// The planes' rows that two rows of the frame make.
struct RowPair {
    const Pixel32* top;
    const Pixel32* bottom;
    uint8_t* lumaTop;
    uint8_t* lumaBottom;
    uint8_t* blueDifference;
    uint8_t* redDifference;
};

/// From column `x`, two at a time, to the stored width; a column past the frame's last doubles it.
void ConvertColumns(const RowPair& rows, int x, int width, int storedWidth) {
    for (; x < storedWidth; x += 2) {
        const int right = std::min(x + 1, width - 1);
        const Pixel32 square[] = {rows.top[x], rows.top[right], rows.bottom[x], rows.bottom[right]};
        rows.lumaTop[x] = LumaOf(square[0]);
        rows.lumaTop[x + 1] = LumaOf(square[1]);
        rows.lumaBottom[x] = LumaOf(square[2]);
        rows.lumaBottom[x + 1] = LumaOf(square[3]);
        int red = 0, green = 0, blue = 0;
        for (const Pixel32& pixel : square) {
            red += pixel.r;
            green += pixel.g;
            blue += pixel.b;
        }
        DifferencesOf(red, green, blue, &rows.blueDifference[x / 2], &rows.redDifference[x / 2]);
    }
}

#if defined(__SSE2__)

/// One primary of four pixels, as 32-bit lanes; `shift` is its place in the pixel's word.
template <int shift>
__m128i Primary(__m128i pixels) {
    return _mm_and_si128(_mm_srli_epi32(pixels, shift), _mm_set1_epi32(0xff));
}

/// Eight pixels' primaries, as 16-bit lanes.
struct Primaries {
    __m128i red, green, blue;
};

Primaries PrimariesOf(const Pixel32* pixels) {
    static_assert(offsetof(Pixel32, r) == 1 && offsetof(Pixel32, g) == 2 && offsetof(Pixel32, b) == 3);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4));
    return {_mm_packs_epi32(Primary<8>(first), Primary<8>(second)),
            _mm_packs_epi32(Primary<16>(first), Primary<16>(second)),
            _mm_packs_epi32(_mm_srli_epi32(first, 24), _mm_srli_epi32(second, 24))};
}

/// Four weighted sums of the 16-bit lanes, each plus the bias and shifted down: `redGreen` holds red and green
/// weights in turn, `blueNone` blue and 0.
__m128i WeightedSums(__m128i red, __m128i green, __m128i blue, __m128i redGreen, __m128i blueNone, __m128i bias,
                     int bits) {
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(red, green), redGreen),
                                      _mm_madd_epi16(_mm_unpacklo_epi16(blue, _mm_setzero_si128()), blueNone));
    return _mm_sra_epi32(_mm_add_epi32(sum, bias), _mm_cvtsi32_si128(bits));
}

__m128i Pair(int16_t first, int16_t second) {
    return _mm_set1_epi32(int32_t(uint32_t(uint16_t(first)) | uint32_t(uint16_t(second)) << 16));
}

void StoreLuma(const Primaries& p, uint8_t* row) {
    const __m128i redGreen = Pair(kLumaRed, kLumaGreen), blueNone = Pair(kLumaBlue, 0);
    const __m128i bias = _mm_set1_epi32(kLumaBias);
    const __m128i low = WeightedSums(p.red, p.green, p.blue, redGreen, blueNone, bias, kLumaBits);
    const __m128i high = WeightedSums(_mm_unpackhi_epi64(p.red, p.red), _mm_unpackhi_epi64(p.green, p.green),
                                      _mm_unpackhi_epi64(p.blue, p.blue), redGreen, blueNone, bias, kLumaBits);
    const __m128i luma = _mm_packs_epi32(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row), _mm_packus_epi16(luma, luma));
}

/// Four squares' sums of one primary over both rows, as the low four 16-bit lanes.
__m128i SquareSums(__m128i top, __m128i bottom) {
    const __m128i pairs = _mm_madd_epi16(_mm_add_epi16(top, bottom), _mm_set1_epi16(1));
    return _mm_packs_epi32(pairs, pairs);
}

void StoreDifference(__m128i red, __m128i green, __m128i blue, int16_t toRed, int16_t toGreen, int16_t toBlue,
                     uint8_t* row) {
    const __m128i sums = WeightedSums(red, green, blue, Pair(toRed, toGreen), Pair(toBlue, 0),
                                      _mm_set1_epi32(kDifferenceBias), kDifferenceBits);
    const __m128i words = _mm_packs_epi32(sums, sums);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(row, &bytes, sizeof bytes);
}

/// From column `x`, eight columns at a time, as far as they fit; returns the first column left.
int ConvertColumnsWide(const RowPair& rows, int x, int width) {
    for (; x + 8 <= width; x += 8) {
        const Primaries top = PrimariesOf(rows.top + x);
        const Primaries bottom = PrimariesOf(rows.bottom + x);
        StoreLuma(top, rows.lumaTop + x);
        StoreLuma(bottom, rows.lumaBottom + x);
        const __m128i red = SquareSums(top.red, bottom.red);
        const __m128i green = SquareSums(top.green, bottom.green);
        const __m128i blue = SquareSums(top.blue, bottom.blue);
        StoreDifference(red, green, blue, kBlueDiffRed, kBlueDiffGreen, kBlueDiffBlue, rows.blueDifference + x / 2);
        StoreDifference(red, green, blue, kRedDiffRed, kRedDiffGreen, kRedDiffBlue, rows.redDifference + x / 2);
    }
    return x;
}

#else

int ConvertColumnsWide(const RowPair&, int x, int) {
    return x;
}

#endif

#if defined(__x86_64__)

// With 256 bits, each pixel's word stays in its 32-bit lane: its red and blue bytes are taken as one pair of 16-bit
// lanes and its alpha and green as another, so that one multiply-add each weighs them, with the same weights and
// sums as above. The instructions that pack lanes work in halves of 128 bits, so the samples of a step are packed
// together, both rows' luma in one vector and both differences in another, and put in order once.

/// Red and blue, and alpha and green, of eight pixels, each as a pair of 16-bit lanes.
struct PixelPairs {
    __m256i redBlue, alphaGreen;
};

[[gnu::target("avx2")]] PixelPairs PairsOf(const Pixel32* pixels) {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    return {_mm256_and_si256(_mm256_srli_epi32(words, 8), low), _mm256_and_si256(words, low)};
}

/// Per pixel, the weighted sum of its primaries.
[[gnu::target("avx2")]] __m256i Weighed(const PixelPairs& pairs, int16_t toRed, int16_t toGreen, int16_t toBlue) {
    const __m256i redBlue = _mm256_set1_epi32(int32_t(uint32_t(uint16_t(toRed)) | uint32_t(uint16_t(toBlue)) << 16));
    const __m256i green = _mm256_set1_epi32(int32_t(uint32_t(uint16_t(toGreen)) << 16));
    return _mm256_add_epi32(_mm256_madd_epi16(pairs.redBlue, redBlue), _mm256_madd_epi16(pairs.alphaGreen, green));
}

/// Four vectors of eight 32-bit values, each in the 16-bit range, as bytes held to 0 to 255: per half of 128 bits, the
/// first and second's first four, then the third and fourth's, then the same of their last four.
[[gnu::target("avx2")]] __m256i Bytes(__m256i first, __m256i second, __m256i third, __m256i fourth) {
    return _mm256_packus_epi16(_mm256_packs_epi32(first, second), _mm256_packs_epi32(third, fourth));
}

[[gnu::target("avx2")]] __m256i LumaOf(const PixelPairs& pairs) {
    const __m256i sums =
        _mm256_add_epi32(Weighed(pairs, kLumaRed, kLumaGreen, kLumaBlue), _mm256_set1_epi32(kLumaBias));
    return _mm256_srai_epi32(sums, kLumaBits);
}

/// Sixteen columns of two rows.
[[gnu::target("avx2")]] void StoreLumaWide(const PixelPairs (&top)[2], const PixelPairs (&bottom)[2], uint8_t* topRow,
                                           uint8_t* bottomRow) {
    const __m256i bytes = Bytes(LumaOf(top[0]), LumaOf(top[1]), LumaOf(bottom[0]), LumaOf(bottom[1]));
    // Each group of four bytes to its place: the top row's sixteen, then the bottom row's.
    const __m256i rows = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(topRow), _mm256_castsi256_si128(rows));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bottomRow), _mm256_extracti128_si256(rows, 1));
}

/// The primaries of each column's two pixels, added up.
[[gnu::target("avx2")]] PixelPairs Added(const PixelPairs& top, const PixelPairs& bottom) {
    return {_mm256_add_epi16(top.redBlue, bottom.redBlue), _mm256_add_epi16(top.alphaGreen, bottom.alphaGreen)};
}

/// One difference of eight squares, from the columns' sums of sixteen columns, in the order 0, 1, 4, 5, 2, 3, 6, 7:
/// each half of 128 bits adds up the squares of its own columns.
[[gnu::target("avx2")]] __m256i DifferenceWide(const PixelPairs (&columns)[2], int16_t toRed, int16_t toGreen,
                                               int16_t toBlue) {
    // The weighted sums of a square's two columns add up to that of its primaries' sums.
    const __m256i squares =
        _mm256_hadd_epi32(Weighed(columns[0], toRed, toGreen, toBlue), Weighed(columns[1], toRed, toGreen, toBlue));
    return _mm256_srai_epi32(_mm256_add_epi32(squares, _mm256_set1_epi32(kDifferenceBias)), kDifferenceBits);
}

/// Both differences of eight squares.
[[gnu::target("avx2")]] void StoreDifferencesWide(const PixelPairs (&columns)[2], uint8_t* blueRow, uint8_t* redRow) {
    const __m256i blue = DifferenceWide(columns, kBlueDiffRed, kBlueDiffGreen, kBlueDiffBlue);
    const __m256i red = DifferenceWide(columns, kRedDiffRed, kRedDiffGreen, kRedDiffBlue);
    // Per half, the blue squares 0, 1, 4, 5 (2, 3, 6, 7 in the high half) and then the red ones, as bytes twice over.
    // The permutation takes the first two groups of four bytes of each half, and the shuffle puts each group in order.
    const __m256i words = _mm256_packs_epi32(blue, red);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m256i groups = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
    const __m128i ordered = _mm_shuffle_epi8(_mm256_castsi256_si128(groups),
                                             _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(blueRow), ordered);
    // The high half through a store of 64 bits that asks no alignment, as the row's bytes have none.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(redRow), _mm_unpackhi_epi64(ordered, ordered));
}

/// Sixteen columns at a time, as far as they fit; returns the first column left.
[[gnu::target("avx2")]] int ConvertColumnsAvx2(const RowPair& rows, int width) {
    // A copy, since the bytes stored might alias the caller's pointers, which would then be read again at every step.
    const RowPair at = rows;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const PixelPairs top[] = {PairsOf(at.top + x), PairsOf(at.top + x + 8)};
        const PixelPairs bottom[] = {PairsOf(at.bottom + x), PairsOf(at.bottom + x + 8)};
        StoreLumaWide(top, bottom, at.lumaTop + x, at.lumaBottom + x);
        const PixelPairs columns[] = {Added(top[0], bottom[0]), Added(top[1], bottom[1])};
        StoreDifferencesWide(columns, at.blueDifference + x / 2, at.redDifference + x / 2);
    }
    return x;
}

#endif

/// As far as the thread's vectors go, the widest first; returns the first column left to the scalar code.
int ConvertColumnsVectors(const RowPair& rows, int width) {
    switch (CurrentVectorLevel()) {
#if defined(__x86_64__)
        case VectorLevel::kAvx2: return ConvertColumnsWide(rows, ConvertColumnsAvx2(rows, width), width);
#else
        case VectorLevel::kAvx2:
#endif
        case VectorLevel::kSse2: return ConvertColumnsWide(rows, 0, width);
        case VectorLevel::kScalar: break;
    }
    return 0;
}

}  // namespace

bool Yuv420Image::Initialize(int width, int height) {
    if (width < 1 || height < 1)
        return false;
    const int storedWidth = width + width % 2;
    const int storedHeight = height + height % 2;
    const size_t luma = size_t(storedWidth) * storedHeight;
    try {
        fBytes.resize(luma + luma / 2);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    fWidth = width;
    fHeight = height;
    fStoredWidth = storedWidth;
    fStoredHeight = storedHeight;
    return true;
}

void Yuv420Image::Free() {
    *this = Yuv420Image();
}

uint8_t* Yuv420Image::PlaneBits(Plane plane) {
    const size_t luma = size_t(fStoredWidth) * fStoredHeight;
    const size_t offsets[] = {0, luma, luma + luma / 4};
    return fBytes.empty() ? nullptr : fBytes.data() + offsets[plane];
}

bool Yuv420Image::IsSizeOf(const QK_image& frame) const {
    return fWidth > 0 && frame.width == fWidth && frame.height == fHeight;
}

bool ConvertToYuv420(const QK_image& frame, Yuv420Image& image) {
    if (!frame.Is32Bit() || !image.IsSizeOf(frame))
        return false;
    using enum Yuv420Image::Plane;
    const int lumaWidth = image.PlaneWidth(kLuma);
    const int differenceWidth = image.PlaneWidth(kBlueDifference);
    for (int y = 0; y < image.PlaneHeight(kLuma); y += 2) {
        const RowPair rows{
            frame.Row32(y),
            frame.Row32(std::min(y + 1, frame.height - 1)),
            image.PlaneBits(kLuma) + ptrdiff_t(y) * lumaWidth,
            image.PlaneBits(kLuma) + ptrdiff_t(y + 1) * lumaWidth,
            image.PlaneBits(kBlueDifference) + ptrdiff_t(y / 2) * differenceWidth,
            image.PlaneBits(kRedDifference) + ptrdiff_t(y / 2) * differenceWidth,
        };
        ConvertColumns(rows, ConvertColumnsVectors(rows, frame.width), frame.width, lumaWidth);
    }
    return true;
}
