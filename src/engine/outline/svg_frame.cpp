#include "engine/outline/svg_frame.h"

#include <algorithm>
#include <cmath>

#include "base/text/ascii.h"
#include "engine/outline/svg_scanner.h"
#include "engine/outline/svg_tag.h"
#include "engine/outline/svg_transform.h"

namespace {

/// A length of the root element in its user units, which are pixels of 96 to the inch; percentages and other
/// relative lengths say nothing of the size.
std::optional<float> RootLength(std::string_view text) {
    text = TrimAsciiSpace(text);
    static constexpr std::pair<std::string_view, float> kUnits[] = {
        {"px", 1}, {"pt", 96.0f / 72}, {"pc", 16}, {"mm", 96 / 25.4f}, {"cm", 96 / 2.54f}, {"in", 96},
    };
    const std::optional<float> number = SvgScanner(text).Number();
    if (!number || *number <= 0)
        return std::nullopt;
    const size_t digits = text.find_last_of("0123456789.");
    const std::string_view unit = text.substr(digits == text.npos ? text.size() : digits + 1);
    if (unit.empty())
        return number;
    for (const auto& [name, factor] : kUnits) {
        if (EqualsIgnoringCase(unit, name))
            return *number * factor;
    }
    return std::nullopt;
}

struct Box {
    float x = 0, y = 0, width = 0, height = 0;
};

std::optional<Box> ViewBox(std::string_view text) {
    SvgScanner scanner(text);
    Box box;
    for (float* field : {&box.x, &box.y, &box.width, &box.height}) {
        const std::optional<float> number = scanner.Number();
        if (!number)
            return std::nullopt;
        *field = *number;
    }
    return box.width > 0 && box.height > 0 ? std::optional(box) : std::nullopt;
}

/// Where in the viewport a view box of another shape goes: 0 at the start, 0.5 in the middle, 1 at the end.
float Alignment(std::string_view align, std::string_view axis) {
    const size_t at = align.find(axis);
    if (at == align.npos)
        return 0.5f;
    const std::string_view where = align.substr(at + 1, 3);
    return where == "Min" ? 0 : where == "Max" ? 1 : 0.5f;
}

/// The viewport in the view box's units, as "meet" or "slice" fits the box into it.
Box FitViewBox(const Box& box, float width, float height, std::string_view aspect) {
    aspect = TrimAsciiSpace(aspect);
    if (aspect.starts_with("defer"))
        aspect = TrimAsciiSpace(aspect.substr(5));
    if (aspect.starts_with("none"))
        return box;  // Stretched to fill; the frame is the box, whatever its shape.
    const float across = width / box.width;
    const float down = height / box.height;
    const float scale = aspect.find("slice") != aspect.npos ? std::max(across, down) : std::min(across, down);
    const float shownWidth = width / scale;
    const float shownHeight = height / scale;
    return {box.x - (shownWidth - box.width) * Alignment(aspect, "x"),
            box.y - (shownHeight - box.height) * Alignment(aspect, "Y"), shownWidth, shownHeight};
}

struct Shown {
    Box box;                             ///< In the drawing's own units.
    std::optional<float> width, height;  ///< The viewport, in pixels, when the root gives it.
};

std::optional<Shown> ShownPart(const SvgTag& root) {
    const std::optional<Box> viewBox = ViewBox(root.Value("viewBox"));
    const std::optional<float> width = RootLength(root.Value("width"));
    const std::optional<float> height = RootLength(root.Value("height"));
    if (viewBox && width && height)
        return Shown{FitViewBox(*viewBox, *width, *height, root.Value("preserveAspectRatio")), width, height};
    if (viewBox)
        return Shown{*viewBox, std::nullopt, std::nullopt};
    if (width && height)
        return Shown{{0, 0, *width, *height}, width, height};
    return std::nullopt;
}

/// A length of an element inside the drawing, in the units of the viewport it lies in; a percentage is of that
/// viewport's extent. None for a length that is absent, negative, which is an error that leaves the length as if
/// not given, or of a unit that says nothing of the size.
std::optional<float> InnerLength(std::string_view text, float extent) {
    text = TrimAsciiSpace(text);
    std::optional<float> length;
    if (text.ends_with('%')) {
        if (const std::optional<float> percent = SvgScanner(text.substr(0, text.size() - 1)).Number())
            length = *percent / 100 * extent;
    } else if (const std::optional<float> number = SvgScanner(text).Number(); number && *number == 0) {
        length = 0;
    } else {
        length = RootLength(text);
    }
    return length && *length >= 0 ? length : std::nullopt;
}

/// A place of an element inside the drawing, its x or y, as `InnerLength` gives a length but of either sign: a
/// viewport may start left of or above the one around it.
std::optional<float> InnerPlace(std::string_view text, float extent) {
    text = TrimAsciiSpace(text);
    if (!text.starts_with('-'))
        return InnerLength(text, extent);
    const std::optional<float> distance = InnerLength(text.substr(1), extent);
    return distance ? std::optional(-*distance) : std::nullopt;
}

/// A view box of four numbers whose width or height is not above zero: it shows nothing.
bool EmptyViewBox(std::string_view text) {
    SvgScanner scanner(text);
    float numbers[4];
    for (float& number : numbers) {
        const std::optional<float> read = scanner.Number();
        if (!read)
            return false;
        number = *read;
    }
    return numbers[2] <= 0 || numbers[3] <= 0;
}

}  // namespace

SvgViewport SvgViewport::OfRoot(const SvgTag& root) {
    // Percentages inside are of the view box, not of the part of the drawing that a viewport of another shape shows.
    if (const std::optional<Box> viewBox = ViewBox(root.Value("viewBox")))
        return SvgViewport{{viewBox->width, viewBox->height}};
    const std::optional<Shown> shown = ShownPart(root);
    return shown ? SvgViewport{{shown->box.width, shown->box.height}} : SvgViewport{};
}

std::pair<SvgTransform, SvgViewport> SvgViewport::Inner(const SvgTag& element) const {
    const auto length = [&](std::string_view name, float extent, float absent) {
        return InnerLength(element.Value(name), extent).value_or(absent);
    };
    const float x = InnerPlace(element.Value("x"), size.x).value_or(0);
    const float y = InnerPlace(element.Value("y"), size.y).value_or(0);
    const float width = length("width", size.x, size.x);
    const float height = length("height", size.y, size.y);
    SvgTransform place = {1, 0, 0, 1, x, y};
    if (width <= 0 || height <= 0 || EmptyViewBox(element.Value("viewBox")))
        return {place, SvgViewport{{width, height}, false}};
    const std::optional<Box> viewBox = ViewBox(element.Value("viewBox"));
    if (!viewBox)
        return {place, SvgViewport{{width, height}}};
    const Box shown = FitViewBox(*viewBox, width, height, element.Value("preserveAspectRatio"));
    const float across = width / shown.width;
    const float down = height / shown.height;
    place = place * SvgTransform{across, 0, 0, down, -shown.x * across, -shown.y * down};
    return {place, SvgViewport{{viewBox->width, viewBox->height}}};
}

std::optional<float> SvgViewport::Length(std::string_view text, Extent extent) const {
    text = TrimAsciiSpace(text);
    const std::optional<float> number = SvgScanner(text).Number();
    if (!number || !text.ends_with('%') || size.x <= 0 || size.y <= 0)
        return number;
    const float whole = extent == Extent::kAcross ? size.x
                        : extent == Extent::kDown ? size.y
                                                  : std::sqrt((size.x * size.x + size.y * size.y) / 2);
    return *number / 100 * whole;
}

std::optional<QK_BBox> SvgDrawingFrame(const SvgTag& root) {
    const std::optional<Shown> shown = ShownPart(root);
    if (!shown)
        return std::nullopt;
    const Box& box = shown->box;
    QK_BBox frame;
    frame.AccumulatePoint(QK_Vector2(box.x, -box.y));
    frame.AccumulatePoint(QK_Vector2(box.x + box.width, -(box.y + box.height)));
    return frame;
}

float SvgUnitsPerPixel(const SvgTag& root) {
    const std::optional<Shown> shown = ShownPart(root);
    if (!shown || !shown->width || !shown->height)
        return 1;
    return std::min(shown->box.width / *shown->width, shown->box.height / *shown->height);
}
