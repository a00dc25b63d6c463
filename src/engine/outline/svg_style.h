#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outline/svg_transform.h"

/// The presentation attributes in force at one level of an SVG file.
struct SVGAttrib {
    struct Paint {
        uint32_t fillRGB = 0;  ///< 0xRRGGBB.
        uint32_t strokeRGB = 0;
        float fillAlpha = 1;
        float strokeAlpha = 1;
        float lineWidth = 1;  ///< User units.
        bool filled = true;
        bool stroked = false;
    };

    SvgTransform transform;
    Paint paint;
    bool shown = true;
};

/// The attributes of the open elements, and the styles that the file has named with entities.
class SvgStyleStack {
public:
    const SVGAttrib& Top() const { return fStack.back(); }
    /// The new level inherits everything.
    void Push() { fStack.push_back(Top()); }
    /// The outermost level stays.
    void Pop();
    /// Leaves out what the top level holds, as "display: none" does.
    void Hide() { fStack.back().shown = false; }
    /// Maps what the top level holds by `inner` before its own transform.
    void Transform(const SvgTransform& inner) { fStack.back().transform = fStack.back().transform * inner; }

    /// Applies an attribute to the top level; those that do not concern presentation are ignored.
    void Apply(std::string_view name, std::string_view value);
    /// From now on "&name;" in a style stands for the paint of `declarations`.
    void DefineNamedStyle(std::string_view name, std::string_view declarations);

private:
    void ApplyDeclarations(std::string_view declarations);
    void ApplyProperty(std::string_view name, std::string_view value);

    std::vector<SVGAttrib> fStack = {SVGAttrib()};
    std::map<std::string, SVGAttrib::Paint, std::less<>> fNamedStyles;
};
