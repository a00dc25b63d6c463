/*
 * Holds the fixed contents of the fill and line effect menus as constant tables, which the two
 * functions at the end hand out as titled views. A line the user can choose pairs a string table
 * key and its default text with a command. Separators and headings share the same item type, so a
 * menu builder has to look at the kind before it uses the text or the command.
 */
#include "engine/style/shape_style_menus.h"

#include "engine/style/m_shape_style.h"
#include "engine/style/shape_style_factory.h"

namespace {

using Item = ShapeStyleMenuItem;

// Fills the command field of lines that cannot be chosen, so it must stay different from every
// value that ShapeStyleCommand returns and from kPlainStyleCommand.
constexpr int kNoCommand = -1000;
constexpr Item kSeparator = {Item::kSeparator, nullptr, kNoCommand};
// Both menus use this one heading, so the fill menu also looks its text up under a LineStyle key.
constexpr Item kLegacyHeading = {Item::kDisabledHeading, "/Menus/LineStyle/LegacyEffects=Legacy Effects", kNoCommand};

// Being constexpr, this lets the tables be built at compile time, which requires ShapeStyleCommand
// to be constexpr too.
constexpr Item Effect(const char* text, ShapeStyleID id) {
    return {Item::kItem, text, ShapeStyleCommand(id)};
}

constexpr Item kFillItems[] = {
    {Item::kCheckedItem, "/Menus/FillStyle/Plain=<plain>", kPlainStyleCommand},
    kSeparator,
    Effect("/Menus/FillStyle/Shaded=Shaded", kStyleShaded),
    Effect("/Menus/FillStyle/SoftEdge=Soft Edge", kStyleSoft),
    Effect("/Menus/FillStyle/Halo=Halo", kStyleHalo),
    Effect("/Menus/FillStyle/Gradient=Gradient", kStyleGradient2),
    Effect("/Menus/FillStyle/ImageTexture=Image Texture", kStyleTexture2),
    Effect("/Menus/FillStyle/DropShadow=Drop Shadow", kStyleShadow),
    Effect("/Menus/FillStyle/Crayon=Crayon", kStyleCrayon),
    kSeparator,
    kLegacyHeading,
    Effect("/Menus/FillStyle/Splotchy=Splotchy", kStyleSplotchy),
    Effect("/Menus/FillStyle/Spots=Spots", kStyleSpots),
};

// Not a copy of the fill list: Crayon is missing here, while Sketchy and Angled Pen appear only
// here.
constexpr Item kLineItems[] = {
    {Item::kCheckedItem, "/Menus/LineStyle/Plain=<plain>", kPlainStyleCommand},
    kSeparator,
    Effect("/Menus/LineStyle/Shaded=Shaded", kStyleShaded),
    Effect("/Menus/LineStyle/SoftEdge=Soft Edge", kStyleSoft),
    Effect("/Menus/LineStyle/Halo=Halo", kStyleHalo),
    Effect("/Menus/LineStyle/Gradient=Gradient", kStyleGradient2),
    Effect("/Menus/LineStyle/ImageTexture=Image Texture", kStyleTexture2),
    Effect("/Menus/LineStyle/DropShadow=Drop Shadow", kStyleShadow),
    kSeparator,
    kLegacyHeading,
    Effect("/Menus/LineStyle/Splotchy=Splotchy", kStyleSplotchy),
    Effect("/Menus/LineStyle/Spots=Spots", kStyleSpots),
    Effect("/Menus/LineStyle/Sketchy=Sketchy", kStyleSketchy),
    Effect("/Menus/LineStyle/AngledPen=Angled Pen", kStyleAngledPen),
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run and nothing is copied.
ShapeStyleMenu FillStyleMenu() {
    return {"Fill Style", kFillItems};
}

ShapeStyleMenu LineStyleMenu() {
    return {"Line Style", kLineItems};
}
