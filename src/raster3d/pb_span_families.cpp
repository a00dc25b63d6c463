/*
 * Maps a sampler and a 32-bit base word to the span procedure that draws with them, and maps a
 * procedure back to its template word. One constant list drives both directions: selection reads a
 * compact copy holding only the procedure tables, while the reverse lookup walks the full entries,
 * which also carry the words. Everything here is constant data, so no call has to come first and
 * lookups change no state.
 */
#include "raster3d/pb_span_families.h"

#include "raster3d/pb_scanner_env.h"

#include <array>

namespace {

// Each family adds its entry here as it is built: its sampler and base word, and its instantiation file's tables.
struct SEntry {
    EPB_Sampler sampler;
    // Not unique alone: kPB_Texel32Word is listed under kPoint, kBilerp and kClampBilerp, so
    // sampler and word together form the key.
    uint32_t word;
    const SPB_FamilyTables* tables;
};

// Both lookups take the first match, so a repeated sampler and word pair would hide the later
// entry from selection.
constexpr SEntry kEntries[] = {
    {EPB_Sampler::kPoint, kPB_GouraudWord, &kPB_GouraudSpans},
    {EPB_Sampler::kTexel8, kPB_Texel8Word, &kPB_Texel8Spans},
    {EPB_Sampler::kTexel8, kPB_Texel8PerspWord, &kPB_Texel8PerspSpans},
    {EPB_Sampler::kPoint, kPB_Texel32Word, &kPB_PointSpans},
    {EPB_Sampler::kPoint, kPB_Texel32PerspWord, &kPB_PointPerspSpans},
    {EPB_Sampler::kPoint, kPB_TexelAlphaWord, &kPB_TexelAlphaSpans},
    {EPB_Sampler::kPoint, kPB_TexelAlphaPerspWord, &kPB_TexelAlphaPerspSpans},
    {EPB_Sampler::kBilerp, kPB_Texel32Word, &kPB_BilerpSpans},
    {EPB_Sampler::kBilerp, kPB_Texel32PerspWord, &kPB_BilerpPerspSpans},
    {EPB_Sampler::kClampBilerp, kPB_Texel32Word, &kPB_ClampBilerpSpans},
    {EPB_Sampler::kClampBilerp, kPB_Texel32PerspWord, &kPB_ClampBilerpPerspSpans},
    {EPB_Sampler::kBilerpA, kPB_TexelAlphaWord, &kPB_TexelAlphaBilerpSpans},
    {EPB_Sampler::kBilerpA, kPB_TexelAlphaPerspWord, &kPB_TexelAlphaBilerpPerspSpans},
    {EPB_Sampler::kPoint, kPB_RGBTextureWord, &kPB_RGBPointSpans},
    {EPB_Sampler::kPoint, kPB_RGBTexturePerspWord, &kPB_RGBPointPerspSpans},
    {EPB_Sampler::kBilerp, kPB_RGBTextureWord, &kPB_RGBBilerpSpans},
    {EPB_Sampler::kBilerp, kPB_RGBTexturePerspWord, &kPB_RGBBilerpPerspSpans},
    {EPB_Sampler::kClampBilerp, kPB_RGBTextureWord, &kPB_RGBClampBilerpSpans},
    {EPB_Sampler::kClampBilerp, kPB_RGBTexturePerspWord, &kPB_RGBClampBilerpPerspSpans},
    {EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaWord, &kPB_RGBTexelAlphaSpans},
    {EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaPerspWord, &kPB_RGBTexelAlphaPerspSpans},
    {EPB_Sampler::kPoint, kPB_EnvSetWord, &kPB_EnvSpans},
    {EPB_Sampler::kPoint, kPB_EnvSetTexWord, &kPB_EnvPointSpans},
    {EPB_Sampler::kPoint, kPB_EnvSetPerspWord, &kPB_EnvPointPerspSpans},
    {EPB_Sampler::kBilerp, kPB_EnvSetTexWord, &kPB_EnvBilerpSpans},
    {EPB_Sampler::kBilerp, kPB_EnvSetPerspWord, &kPB_EnvBilerpPerspSpans},
    {EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, &kPB_EnvAlphaSpans},
    {EPB_Sampler::kPoint, kPB_EnvMapAlphaTexWord, &kPB_EnvAlphaPointSpans},
    {EPB_Sampler::kPoint, kPB_EnvMapAlphaPerspWord, &kPB_EnvAlphaPointPerspSpans},
    {EPB_Sampler::kBilerpA, kPB_EnvMapAlphaTexWord, &kPB_EnvAlphaBilerpSpans},
    {EPB_Sampler::kBilerpA, kPB_EnvMapAlphaPerspWord, &kPB_EnvAlphaBilerpPerspSpans},
    {EPB_Sampler::kPoint, kPB_EnvTexelAlphaWord, &kPB_EnvTexelAlphaSpans},
    {EPB_Sampler::kPoint, kPB_EnvTexelAlphaTexWord, &kPB_EnvTexelAlphaPointSpans},
    {EPB_Sampler::kPoint, kPB_EnvTexelAlphaPerspWord, &kPB_EnvTexelAlphaPointPerspSpans},
    {EPB_Sampler::kBilerpA, kPB_EnvTexelAlphaTexWord, &kPB_EnvTexelAlphaBilerpSpans},
    {EPB_Sampler::kBilerpA, kPB_EnvTexelAlphaPerspWord, &kPB_EnvTexelAlphaBilerpPerspSpans},
    {EPB_Sampler::kPoint, kPB_EnvTwoTextureWord, &kPB_EnvBumpSpans},
    {EPB_Sampler::kPoint, kPB_EnvTwoTexturePerspWord, &kPB_EnvBumpPerspSpans},
    {EPB_Sampler::kBilerp, kPB_EnvTwoTextureBilerpWord, &kPB_EnvBumpBilerpSpans},
    {EPB_Sampler::kBilerp, kPB_EnvTwoTextureBilerpPerspWord, &kPB_EnvBumpBilerpPerspSpans},
};

// Evaluated at compile time: only the addresses of the extern tables are taken, never their
// contents, so the order in which the table files initialize does not matter here.
constexpr auto kFamilies = [] {
    std::array<SPB_SpanFamily, std::size(kEntries)> families{};
    for (size_t i = 0; i < families.size(); ++i)
        families[i] = {kEntries[i].sampler, kEntries[i].word, &kEntries[i].tables->spans32,
                       &kEntries[i].tables->spans16};
    return families;
}();

}  // namespace

// Searches linearly through every entry and slot. Procedures and words share the slot index, so
// the slot that matches in spans32 or spans16 also locates the word in words32 or words16.
uint32_t PB_SpanWord(PB_SpanProc proc) {
    for (const SEntry& e : kEntries)
        for (int slot = 0; slot < kPB_SpanSlots; ++slot) {
            const SPB_FamilyTables* t = e.tables;
            // The null test keeps a null argument from matching an empty slot; it falls through to
            // 0 instead.
            if (proc && t->spans32.procs[slot] == proc)
                return t->words32.words[slot];
            if (proc && t->spans16.procs[slot] == proc)
                return t->words16.words[slot];
        }
    return 0;
}

// The span views static storage, so it stays valid for the whole run.
std::span<const SPB_SpanFamily> PB_SpanFamilies() {
    return kFamilies;
}

PB_SpanProc PB_SelectFamilySpan(const CPB_Scanner& scanner, EPB_Sampler sampler, uint32_t word,
                                std::span<const SPB_SpanFamily> families) {
    // The set count comes from the requested word, which is also the family's own because the
    // match below is exact.
    const EPB_Sets sets = (word & kPB_EdgeAlpha) ? EPB_Sets::kTwo : EPB_Sets::kThree;
    // A match returns at once, even if PB_SelectSpan finds nothing for this scanner; kPoint is not
    // tried after it.
    for (const SPB_SpanFamily& family : families)
        if (family.sampler == sampler && family.word == word && word != 0)
            return PB_SelectSpan(scanner, family.table32, family.table16, sets);
    // For example, kBilerp with kPB_EnvSetWord has no entry and is found as kPoint, giving
    // kPB_EnvSpans. The recursion goes one level at most, since kPoint fails this test.
    if (sampler != EPB_Sampler::kPoint && !(word & kPB_EdgeTextured))
        return PB_SelectFamilySpan(scanner, EPB_Sampler::kPoint, word, families);
    // A textured word missing under its sampler ends here: kClampBilerp with kPB_EnvSetTexWord is
    // not replaced by point sampling.
    return LocalScanTwoEdgesNULL;
}
