/*
 * Turns each span procedure in the flat tables and in the given families' tables into an instance
 * that pairs it with the reference switches describing what it should draw. SelectableInstances
 * walks destination depths and slots, asking FlatSwitches or FamilySwitches for the description.
 * Those two settle colour, coordinates and sampling first, then hand over to FromSlot, which adds
 * depth and opacity and must come last because a depth-only slot wipes the colour side again.
 * Family combinations the reference cannot express are left out and can be reported by name.
 */
#include "tests/raster3d/support/span_instances.h"

#include <cstdio>

#include "raster3d/pb_flat_spans.h"

namespace {

using Sw = SpanSwitches;

/// The template bit of the environment set whose lookup a bump map moves.
constexpr uint32_t kBumpMapped = 0x20000;

// The longest result, 0xFFFFFFFF, takes 10 characters and a terminator, so 16 bytes always
// suffice.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Indexed by the enumerator's value, so the strings must keep the order of EPB_Sampler, and a new
// sampler needs an entry here as well as a case in SamplerOf.
const char* SamplerName(EPB_Sampler s) {
    static const char* const names[] = {"point", "bilerp", "clamp-bilerp", "bilerp-a", "texel8"};
    return names[static_cast<int>(s)];
}

/// The reference's account of a family's texel sampler.
Sw::Sampler SamplerOf(EPB_Sampler sampler) {
    switch (sampler) {
        case EPB_Sampler::kPoint: return Sw::Sampler::kPoint;
        case EPB_Sampler::kBilerp: return Sw::Sampler::kBilerp;
        case EPB_Sampler::kClampBilerp: return Sw::Sampler::kClampBilerp;
        case EPB_Sampler::kBilerpA: return Sw::Sampler::kBilerpA;
        case EPB_Sampler::kTexel8: return Sw::Sampler::kDithered;
    }
    // Reached only by a value that matches none of the cases above.
    return Sw::Sampler::kNone;
}

/// Depth and opacity from the slot; colour and opacity kind are the family's.
void FromSlot(int slot, Sw* sw, Sw::Opacity blend, Sw::Opacity doorOpacity) {
    // Depth-only slots draw no colour, so whatever the caller chose for colour, coordinates,
    // sampler, bump and opacity is overwritten. The destination depth and strictTest stay as the
    // caller set them.
    if (slot == kPB_ZWriteOnlySlot || slot == kPB_ZOnlySlot) {
        sw->depth = slot == kPB_ZWriteOnlySlot ? EPB_Depth::kWrite : EPB_Depth::kTestWrite;
        sw->colour = Sw::Colour::kNone;
        sw->coords = Sw::Coords::kNone;
        sw->sampler = Sw::Sampler::kNone;
        sw->bump = Sw::Bump::kNone;
        sw->opacity = Sw::Opacity::kOpaque;
        return;
    }
    sw->depth = PB_SlotDepth(slot);
    switch (PB_SlotOpacity(slot)) {
        // An opaque slot keeps the opacity the caller set beforehand, which is why families with
        // texel, map or mask opacity assign it before calling.
        case EPB_Opacity::kOpaque: break;
        case EPB_Opacity::kBlend: sw->opacity = blend; break;
        case EPB_Opacity::kScreenDoor:
            // The stipple is a switch of its own, so a screen-door slot can still carry a
            // per-pixel opacity in doorOpacity.
            sw->screenDoor = true;
            sw->opacity = doorOpacity;
            break;
    }
}

}  // namespace

// Returns false for a combination the reference has no account of; `sw` and `kind` may then be
// partly filled and must not be used. `word` is the family's word, without the slot's changes,
// since `slot` and `depth` arrive separately.
bool FamilySwitches(EPB_Sampler sampler, uint32_t word, int slot, int depth, SpanSwitches* sw, ScannerKind* kind) {
    *sw = {};
    sw->destDepth = depth;
    if (word & kPB_EdgeEnv) {
        *kind = ScannerKind::kEnv;
        sw->colour = Sw::Colour::kEnvironment;
        const bool textured = (word & kPB_EdgeTextured) == kPB_EdgeTextured;
        if (textured) {
            sw->colour = Sw::Colour::kEnvironmentTexel;
            sw->coords = (word & kPB_EdgePerspective) ? Sw::Coords::kPerspective : Sw::Coords::kAffine;
            // Refused only for textured words: without a texture the sampler is never consulted
            // and keeps its default.
            if (sampler == EPB_Sampler::kClampBilerp || sampler == EPB_Sampler::kTexel8)
                return false;
            sw->sampler = SamplerOf(sampler);
        }
        if (word & kBumpMapped) {
            // The bump map lies on the texture's grid, and is filtered when the texture is.
            if (!textured || (sampler != EPB_Sampler::kPoint && sampler != EPB_Sampler::kBilerp))
                return false;
            sw->bump = sampler == EPB_Sampler::kBilerp ? Sw::Bump::kBilinear : Sw::Bump::kPoint;
        }
        if (word & kPB_EdgeMapAlpha) {
            sw->opacity = Sw::Opacity::kMapAlpha;
            FromSlot(slot, sw, Sw::Opacity::kMapAlpha, Sw::Opacity::kMapAlpha);
        } else if (word & kPB_EdgeTexelAlpha) {
            // Through the alpha table at the texel's alpha, or at entry 0 without a texture; stippled pixels too.
            sw->opacity = Sw::Opacity::kTexelAlpha;
            FromSlot(slot, sw, Sw::Opacity::kTexelAlpha, Sw::Opacity::kTexelAlpha);
        } else {
            FromSlot(slot, sw, Sw::Opacity::kConstant, Sw::Opacity::kOpaque);
        }
        return true;
    }
    // The word must match exactly; a Gouraud word with any further bit falls through to the
    // texture test below.
    if (word == kPB_GouraudWord && sampler == EPB_Sampler::kPoint) {
        *kind = ScannerKind::kGouraud;
        sw->colour = Sw::Colour::kGouraud;
        FromSlot(slot, sw, Sw::Opacity::kConstant, Sw::Opacity::kOpaque);
        return true;
    }
    // Every bit of the kPB_EdgeTextured mask has to be set, so a partial match is refused too.
    if ((word & kPB_EdgeTextured) != kPB_EdgeTextured || !(word & kPB_EdgeTexScanner))
        return false;
    *kind = (word & kPB_EdgeModulate) ? ScannerKind::kTextureRGB : ScannerKind::kTexture;
    sw->coords = (word & kPB_EdgePerspective) ? Sw::Coords::kPerspective : Sw::Coords::kAffine;
    sw->sampler = SamplerOf(sampler);
    if (sampler == EPB_Sampler::kTexel8) {
        if (!(word & kPB_EdgeTexel8))
            return false;
        // The colour is flat whether or not the modulate bit is set, though that bit has already
        // picked the scanner kind above.
        sw->colour = Sw::Colour::kFlat;
        sw->opacity = Sw::Opacity::kMask;
        FromSlot(slot, sw, Sw::Opacity::kMask, Sw::Opacity::kMask);
        return true;
    }
    sw->colour = (word & kPB_EdgeModulate) ? Sw::Colour::kModulated : Sw::Colour::kTexel;
    if (word & kPB_EdgeTexelAlpha) {
        sw->opacity = Sw::Opacity::kTexelAlpha;
        FromSlot(slot, sw, Sw::Opacity::kTexelAlpha, Sw::Opacity::kTexelAlpha);
    } else {
        FromSlot(slot, sw, Sw::Opacity::kConstant, Sw::Opacity::kOpaque);
    }
    return true;
}

// strictTest is set for flat spans alone; family switches keep the default they get from the
// reset.
SpanSwitches FlatSwitches(int slot, int depth) {
    Sw sw;
    sw.destDepth = depth;
    sw.colour = Sw::Colour::kFlat;
    sw.strictTest = true;
    FromSlot(slot, &sw, Sw::Opacity::kFlat, Sw::Opacity::kOpaque);
    return sw;
}

// `skipped` may be null; otherwise it gains one line for each absent table and one for each slot
// the reference cannot describe.
std::vector<SpanInstance> SelectableInstances(std::span<const SPB_SpanFamily> families,
                                              std::vector<std::string>* skipped) {
    std::vector<SpanInstance> out;
    for (int depth : {8, 16, 32}) {
        const SPB_SpanTable* table = PB_FlatSpanTable(depth);
        // Flat procedures cover three depths and every slot, and none is filtered out, so they
        // contribute 3 * kPB_SpanSlots instances ahead of the families.
        for (int slot = 0; slot < kPB_SpanSlots; ++slot)
            out.push_back({"flat", "flat " + std::to_string(depth) + "-bit slot " + std::to_string(slot),
                           table->procs[slot], FlatSwitches(slot, depth), ScannerKind::kFlat});
    }
    for (const SPB_SpanFamily& family : families) {
        const std::string name = std::string(SamplerName(family.sampler)) + " " + Hex(family.word);
        const bool twoSets = (family.word & kPB_EdgeAlpha) != 0;
        for (int depth : {32, 16}) {
            const SPB_SpanTable* table = depth == 32 ? family.table32 : family.table16;
            if (!table) {
                if (skipped)
                    skipped->push_back(name + " " + std::to_string(depth) + "-bit: no table");
                continue;
            }
            for (int slot = 0; slot < kPB_SpanSlots; ++slot) {
                // The slot bound is tested first so that PB_SlotOpacity is asked only about colour
                // slots; depth-only slots of these families are kept.
                if (twoSets && slot < kPB_ColorSlots && PB_SlotOpacity(slot) == EPB_Opacity::kBlend)
                    continue;  // no state reaches it
                SpanInstance instance;
                instance.family = name;
                // The slot's word serves only the instance's name, where a failing comparison can
                // show it; the switches are worked out from the family's word.
                const uint32_t word = PB_SlotWord(family.word | (depth == 16 ? uint32_t{kPB_EdgeAs16} : 0u), slot);
                instance.name = name + " " + std::to_string(depth) + "-bit slot " + std::to_string(slot) + " (word " +
                                Hex(word) + ")";
                if (!FamilySwitches(family.sampler, family.word, slot, depth, &instance.switches, &instance.kind)) {
                    if (skipped)
                        skipped->push_back(instance.name + ": unknown to the reference");
                    continue;
                }
                instance.proc = table->procs[slot];
                out.push_back(std::move(instance));
            }
        }
    }
    return out;
}
