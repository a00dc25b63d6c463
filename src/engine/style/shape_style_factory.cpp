/*
 * Makes effects from the numbers that documents and menus use for them. Both ways end in one table
 * that pairs each ShapeStyleID with a function making that class; a menu command is first reduced
 * to its ID. Whatever matches no row gives null, which callers must check.
 */
#include "engine/style/shape_style_factory.h"

#include "engine/style/effects/ss_angled_pen.h"
#include "engine/style/effects/ss_crayon.h"
#include "engine/style/effects/ss_gradient.h"
#include "engine/style/effects/ss_gradient2.h"
#include "engine/style/effects/ss_halo.h"
#include "engine/style/effects/ss_shaded.h"
#include "engine/style/effects/ss_shadow.h"
#include "engine/style/effects/ss_sketchy.h"
#include "engine/style/effects/ss_soft.h"
#include "engine/style/effects/ss_splotchy.h"
#include "engine/style/effects/ss_spots.h"
#include "engine/style/effects/ss_texture.h"
#include "engine/style/effects/ss_texture2.h"
#include "engine/style/effects/ss_vertex_gradient.h"

namespace {

struct EffectKind {
    ShapeStyleID id;
    std::unique_ptr<M_ShapeStyle> (*make)();
};

template <class Effect>
std::unique_ptr<M_ShapeStyle> Make() {
    return std::make_unique<Effect>();
}

// Rows are found by their ID, so their order does not matter.
constexpr EffectKind kEffectKinds[] = {
    {kStyleShaded, Make<SS_Shaded>},       {kStyleSplotchy, Make<SS_Splotchy>},
    {kStyleSoft, Make<SS_Soft>},           {kStyleSpots, Make<SS_Spots>},
    {kStyleHalo, Make<SS_Halo>},           {kStyleGradient, Make<SS_Gradient>},
    {kStyleTexture, Make<SS_Texture>},     {kStyleSketchy, Make<SS_Sketchy>},
    {kStyleAngledPen, Make<SS_AngledPen>}, {kStyleGradient2, Make<SS_Gradient2>},
    {kStyleTexture2, Make<SS_Texture2>},   {kStyleShadow, Make<SS_Shadow>},
    {kStyleCrayon, Make<SS_Crayon>},       {kStyleVertexGradient, Make<SS_VertexGradient>},
};
// A new ShapeStyleID without a row here stops the build. Only the number of rows is compared, not
// their IDs.
static_assert(std::size(kEffectKinds) == kShapeStyleCount);

}  // namespace

std::unique_ptr<M_ShapeStyle> CreateShapeStyle(int styleID) {
    for (const EffectKind& kind : kEffectKinds) {
        if (kind.id == styleID)
            return kind.make();
    }
    return nullptr;
}

std::unique_ptr<M_ShapeStyle> CreateShapeStyleFromMenu(int command) {
    constexpr int kFirstCommand = ShapeStyleCommand(0);
    // The first command is 10203, so 10208 gives ID 5, the gradient. The plain command, 10202,
    // lies below it and gives null, as does 10217, whose ID 14 has no row.
    return command >= kFirstCommand ? CreateShapeStyle(command - kFirstCommand) : nullptr;
}
