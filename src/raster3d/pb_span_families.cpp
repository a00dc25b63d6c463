#include "raster3d/pb_span_families.h"

namespace {

// Each family adds its entry here as it is built.
constexpr SPB_SpanFamily kFamilies[] = {
    {EPB_Sampler::kPoint, kPB_GouraudWord, &kPB_GouraudSpans32, &kPB_GouraudSpans16},
};

}  // namespace

std::span<const SPB_SpanFamily> PB_SpanFamilies() {
    return kFamilies;
}

PB_SpanProc PB_SelectFamilySpan(const CPB_Scanner& scanner, EPB_Sampler sampler, uint32_t word,
                                std::span<const SPB_SpanFamily> families) {
    const EPB_Sets sets = (word & kPB_EdgeAlpha) ? EPB_Sets::kTwo : EPB_Sets::kThree;
    for (const SPB_SpanFamily& family : families)
        if (family.sampler == sampler && family.word == word && word != 0)
            return PB_SelectSpan(scanner, family.table32, family.table16, sets);
    return LocalScanTwoEdgesNULL;
}
