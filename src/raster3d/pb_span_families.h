#pragma once

#include <cstdint>
#include <span>

#include "raster3d/pb_span_template.h"

// The span families that the Gouraud and texture scanners select from. A family is named by its texel sampler and
// its 32-bit base word; its 16-bit instances carry kPB_EdgeAs16 as well. Families whose base word already blends
// (kPB_EdgeAlpha: 8-bit texels, texel alpha) have two sets, the others three.

/// The pixel policy of a family: how its texels are read.
enum class EPB_Sampler : uint8_t {
    kPoint,        ///< 32-bit texels, point sampled (also the Gouraud family, which reads none)
    kBilerp,       ///< 32-bit texels, bilinear, wrapping
    kClampBilerp,  ///< 32-bit texels, bilinear, clamped to the texture
    kBilerpA,      ///< 32-bit texels, bilinear, with texel alpha
    kTexel8,       ///< 8-bit coverage texels
};

/// One family's instances for both destination depths.
struct SPB_SpanFamily {
    EPB_Sampler sampler;
    uint32_t word;                 ///< the 32-bit base word
    const SPB_SpanTable* table32;  ///< by slot, for 32-bit destinations
    const SPB_SpanTable* table16;  ///< by slot, for 16-bit destinations
};

/// The template words of a family's instances, by slot; 0 where the table holds none.
struct SPB_SpanWords {
    uint32_t words[kPB_SpanSlots];
};

/// A family's instances for both destinations, and their words.
struct SPB_FamilyTables {
    SPB_SpanTable spans32, spans16;
    SPB_SpanWords words32, words16;
};

// Each family's tables, defined in a file of its own (pb_spans_*.cpp) so that families build in parallel.
extern const SPB_FamilyTables kPB_GouraudSpans;
extern const SPB_FamilyTables kPB_Texel8Spans, kPB_Texel8PerspSpans;
extern const SPB_FamilyTables kPB_PointSpans, kPB_PointPerspSpans;
extern const SPB_FamilyTables kPB_TexelAlphaSpans, kPB_TexelAlphaPerspSpans;
extern const SPB_FamilyTables kPB_BilerpSpans, kPB_BilerpPerspSpans;
extern const SPB_FamilyTables kPB_ClampBilerpSpans, kPB_ClampBilerpPerspSpans;
extern const SPB_FamilyTables kPB_TexelAlphaBilerpSpans, kPB_TexelAlphaBilerpPerspSpans;
extern const SPB_FamilyTables kPB_RGBPointSpans, kPB_RGBPointPerspSpans;
extern const SPB_FamilyTables kPB_RGBBilerpSpans, kPB_RGBBilerpPerspSpans;
extern const SPB_FamilyTables kPB_RGBClampBilerpSpans, kPB_RGBClampBilerpPerspSpans;
extern const SPB_FamilyTables kPB_RGBTexelAlphaSpans, kPB_RGBTexelAlphaPerspSpans;
extern const SPB_FamilyTables kPB_EnvSpans, kPB_EnvAlphaSpans;
extern const SPB_FamilyTables kPB_EnvPointSpans, kPB_EnvPointPerspSpans;
extern const SPB_FamilyTables kPB_EnvBilerpSpans, kPB_EnvBilerpPerspSpans;
extern const SPB_FamilyTables kPB_EnvAlphaPointSpans, kPB_EnvAlphaPointPerspSpans;
extern const SPB_FamilyTables kPB_EnvAlphaBilerpSpans, kPB_EnvAlphaBilerpPerspSpans;
extern const SPB_FamilyTables kPB_EnvTexelAlphaSpans, kPB_EnvTexelAlphaPointSpans, kPB_EnvTexelAlphaPointPerspSpans;
extern const SPB_FamilyTables kPB_EnvTexelAlphaBilerpSpans, kPB_EnvTexelAlphaBilerpPerspSpans;
extern const SPB_FamilyTables kPB_EnvBumpSpans, kPB_EnvBumpPerspSpans;
extern const SPB_FamilyTables kPB_EnvBumpBilerpSpans, kPB_EnvBumpBilerpPerspSpans;

/// The template word of a procedure that a family's table holds; 0 for any other.
uint32_t PB_SpanWord(PB_SpanProc proc);

/// The families built so far, each listed once.
std::span<const SPB_SpanFamily> PB_SpanFamilies();

/// The instance of the named family for the scanner's destination and state; LocalScanTwoEdgesNULL for a family
/// not in the list, another destination depth or a state the family cannot draw. An untextured word reads no
/// texel, so a filtered sampler finds it under kPoint when it has no family of its own.
PB_SpanProc PB_SelectFamilySpan(const CPB_Scanner& scanner, EPB_Sampler sampler, uint32_t word,
                                std::span<const SPB_SpanFamily> families = PB_SpanFamilies());

// The base words that the scanners select by.
inline constexpr uint32_t kPB_GouraudWord = kPB_EdgeRGB | kPB_EdgeColor;
inline constexpr uint32_t kPB_RGBTextureWord = 0x16D01, kPB_RGBTexturePerspWord = 0x1ED01;
inline constexpr uint32_t kPB_RGBTexelAlphaWord = 0x216D21, kPB_RGBTexelAlphaPerspWord = 0x21ED21;
inline constexpr uint32_t kPB_Texel8Word = 0x191F20, kPB_Texel8PerspWord = 0x199F20;
inline constexpr uint32_t kPB_Texel32Word = 0x11D00, kPB_Texel32PerspWord = 0x19D00;
inline constexpr uint32_t kPB_TexelAlphaWord = 0x211D20, kPB_TexelAlphaPerspWord = 0x219D20;
/// The environment sets at constant opacity and by map alpha: the map alone, and under an affine or a perspective
/// texture.
inline constexpr uint32_t kPB_EnvSetWord = 0x414001, kPB_EnvSetTexWord = 0x414D01, kPB_EnvSetPerspWord = 0x41CD01;
inline constexpr uint32_t kPB_EnvMapAlphaWord = 0x1414021, kPB_EnvMapAlphaTexWord = 0x1414D21,
                          kPB_EnvMapAlphaPerspWord = 0x141CD21;
/// The environment set blended through the alpha table (by the texel's alpha, entry 0 without a texture): the map
/// alone, and under an affine or a perspective texture.
inline constexpr uint32_t kPB_EnvTexelAlphaWord = 0x614021, kPB_EnvTexelAlphaTexWord = 0x614D21,
                          kPB_EnvTexelAlphaPerspWord = 0x61CD21;
