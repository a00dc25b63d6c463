#include "engine/outline/svg_transform.h"

#include <cmath>
#include <vector>

#include "base/text/ascii.h"
#include "engine/outline/svg_scanner.h"
#include "engine/outline/text_obj.h"

namespace {

SvgTransform Translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

SvgTransform Rotation(float degrees, float centerX, float centerY) {
    QK_Vector2 axis(1, 0);
    axis.Rotate(degrees / 180 * kPiF);
    const SvgTransform turn = {axis.x, axis.y, -axis.y, axis.x, 0, 0};
    // Read from the right: the centre moves to the origin, the turn happens there, and the centre
    // moves back.
    return Translation(centerX, centerY) * turn * Translation(-centerX, -centerY);
}

/// `name` may have separators before it.
SvgTransform ParseFunction(std::string_view name, std::string_view arguments) {
    std::vector<float> numbers;
    SvgScanner scanner(arguments);
    while (const std::optional<float> number = scanner.Number())
        numbers.push_back(*number);
    const size_t count = numbers.size();
    // Missing numbers become 0, so "translate(5)" moves by (5, 0) and "rotate(90)" turns about the
    // origin. `count` must be taken before this.
    numbers.resize(6);

    if (name.ends_with("matrix") && count == 6)
        return {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    if (name.ends_with("translate") && count <= 2)
        return Translation(numbers[0], numbers[1]);
    // A single number serves both axes. A count of 0 has to be kept out, since the index would be
    // -1.
    if (name.ends_with("scale") && (count == 1 || count == 2))
        return {numbers[0], 0, 0, numbers[count - 1], 0, 0};
    if (name.ends_with("rotate") && count <= 3)
        return Rotation(numbers[0], numbers[1], numbers[2]);
    // Slants by an angle in degrees, of x along y and of y along x, as editors write them.
    if (name.ends_with("skewX") && count == 1)
        return {1, 0, std::tan(numbers[0] / 180 * kPiF), 1, 0, 0};
    if (name.ends_with("skewY") && count == 1)
        return {1, std::tan(numbers[0] / 180 * kPiF), 0, 1, 0, 0};
    return {};
}

}  // namespace

SvgTransform SvgTransform::operator*(const SvgTransform& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,     a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
}

QK_Vector2 SvgTransform::ToDocument(const QK_Vector2& point) const {
    return {TextObj::Tame(a * point.x + c * point.y + e), TextObj::Tame(-(b * point.x + d * point.y + f))};
}

float SvgTransform::Expansion() const {
    // A mirroring map has a negative determinant, whose root would be NaN without the absolute
    // value.
    return std::sqrt(std::fabs(a * d - b * c));
}

bool SvgTransform::IsConformal() const {
    constexpr float kTolerance = 1e-3f;
    const float scale = a * a + b * b;
    return std::fabs(scale - (c * c + d * d)) <= kTolerance * scale && std::fabs(a * c + b * d) <= kTolerance * scale;
}

float SvgTransform::WidthAcross(QK_Vector2 along) const {
    // Area grows by expansion squared and length by `stretched`, so width grows by their quotient,
    // here divided by the expansion. For "scale(4, 1)" the expansion is 2: a stroke along x gets 2
    // / 4 = 0.5, one along y 2 / 1 = 2.
    const float stretched = std::hypot(a * along.x + c * along.y, b * along.x + d * along.y);
    const float expansion = Expansion();
    return stretched > kEpsilon && expansion > kEpsilon ? expansion / stretched : 1;
}

SvgTransform ParseSvgTransform(std::string_view list) {
    SvgTransform result;
    while (true) {
        const size_t open = list.find('(');
        // When there is no "(", `open` is npos and this search fails too, so one test ends the
        // loop for either missing bracket.
        const size_t close = list.find(')', open);
        if (close == list.npos)
            return result;
        result = result * ParseFunction(TrimAsciiSpace(list.substr(0, open)), list.substr(open + 1, close - open - 1));
        list.remove_prefix(close + 1);
    }
}
