/*
 * Keeps a stack of presentation attributes in which a new level starts as a copy of the one below,
 * so that inheritance needs no look-up. Plain attributes and the declarations of a "style" both
 * end in ApplyProperty, which changes the top level alone. Order matters: a later colour or width
 * overwrites an earlier one, while transforms and "opacity" multiply into what is already there.
 */
#include "engine/outline/svg_style.h"

#include <utility>

#include "base/text/ascii.h"
#include "engine/outline/svg_color.h"
#include "engine/outline/svg_scanner.h"

namespace {

/// At 90 user units to the inch.
constexpr std::pair<std::string_view, float> kUnits[] = {
    {"pt", 1.25f}, {"pc", 15}, {"mm", 3.543307f}, {"cm", 35.43307f}, {"in", 90},
};

float UserUnitsPerUnit(std::string_view length) {
    for (const auto& [unit, factor] : kUnits) {
        // The text must be longer than the unit, so a bare "mm" does not match. "10mm" matches,
        // and its caller gets 10 * 3.543307 = 35.43307 user units.
        if (length.size() > unit.size() && EqualsIgnoringCase(length.substr(length.size() - unit.size()), unit))
            return factor;
    }
    return 1;
}

void ApplyColor(std::string_view value, bool& isPainted, uint32_t& rgb) {
    isPainted = value != "none";
    if (isPainted)
        rgb = ParseSvgColor(value);
}

void ApplyNumber(SVGAttrib::Paint& paint, std::string_view name, std::string_view value) {
    const std::optional<float> number = SvgScanner(value).Number();
    if (!number)
        return;
    if (name == "fill-opacity") {
        paint.fillAlpha = *number;
    } else if (name == "stroke-opacity") {
        paint.strokeAlpha = *number;
    } else if (name == "opacity") {
        // Multiplied because the level began with its parent's alphas: 0.5 inside 0.5 comes to
        // 0.25.
        paint.fillAlpha *= *number;
        paint.strokeAlpha *= *number;
    } else if (name == "stroke-width") {
        paint.lineWidth = *number * UserUnitsPerUnit(value);
    }
}

}  // namespace

void SvgStyleStack::Pop() {
    // Top() and ApplyProperty call back(), which needs at least one level.
    if (fStack.size() > 1)
        fStack.pop_back();
}

void SvgStyleStack::Apply(std::string_view name, std::string_view value) {
    if (name == "style")
        ApplyDeclarations(value);
    else
        ApplyProperty(name, TrimAsciiSpace(value));
}

void SvgStyleStack::ApplyDeclarations(std::string_view declarations) {
    while (!declarations.empty()) {
        std::string_view declaration = TakeUntil(declarations, ";");
        const std::string_view name = TrimAsciiSpace(TakeUntil(declaration, ":"));
        ApplyProperty(name, TrimAsciiSpace(declaration));
    }
}

void SvgStyleStack::ApplyProperty(std::string_view name, std::string_view value) {
    SVGAttrib& top = fStack.back();
    if (name == "display") {
        top.shown = top.shown && value != "none";  // What a hidden element holds stays hidden, whatever it says.
    } else if (name == "fill") {
        ApplyColor(value, top.paint.filled, top.paint.fillRGB);
    } else if (name == "stroke") {
        ApplyColor(value, top.paint.stroked, top.paint.strokeRGB);
    } else if (name == "transform") {
        top.transform = top.transform * ParseSvgTransform(value);
    } else if (name.starts_with('&')) {
        // An entity replaces the whole paint, so what the same style declared before it is lost;
        // an unknown name changes nothing.
        if (const auto style = fNamedStyles.find(TrimAsciiSpace(name.substr(1))); style != fNamedStyles.end())
            top.paint = style->second;
    } else {
        ApplyNumber(top.paint, name, value);
    }
}

void SvgStyleStack::DefineNamedStyle(std::string_view name, std::string_view declarations) {
    // The extra level is scratch space: the declarations build on the current paint there, and
    // popping it leaves the open element as it was. `emplace` keeps the first definition of a
    // name.
    Push();
    ApplyDeclarations(declarations);
    fNamedStyles.emplace(name, Top().paint);
    Pop();
}
