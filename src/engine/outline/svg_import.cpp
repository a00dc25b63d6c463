// The shapes of an SVG file, read in one pass over its tags.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/io/qk_io_stream.h"
#include "base/text/ascii.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/outline/outline_import.h"
#include "engine/outline/svg_color.h"
#include "engine/outline/svg_frame.h"
#include "engine/outline/svg_path.h"
#include "engine/outline/svg_scanner.h"
#include "engine/outline/svg_stroke.h"
#include "engine/outline/svg_structure.h"
#include "engine/outline/svg_style.h"
#include "engine/outline/svg_tag.h"
#include "engine/outline/text_obj.h"

namespace {

constexpr float kProgressStep = 0.02f;
/// The curvature that makes four points a circle, and the most that an end of an ellipse gets.
constexpr float kCircleCurvature = 0.391379f;
constexpr float kFlattestCurvature = 0.66667f;
/// How far a curve may stray from the cubic of the file that it follows, in pixels of the drawing's own size.
constexpr float kCurveStrayPixels = 0.2f;

void AppendUtf8(std::string& text, char32_t character) {
    const auto continuation = [&](int shift) { text += static_cast<char>(0x80 | ((character >> shift) & 0x3F)); };
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | (character >> 6));
        continuation(0);
    } else if (character < 0x10000) {
        text += static_cast<char>(0xE0 | (character >> 12));
        continuation(6);
        continuation(0);
    } else {
        text += static_cast<char>(0xF0 | (character >> 18));
        continuation(12);
        continuation(6);
        continuation(0);
    }
}

/// XML may come in UTF-16, which its byte order mark announces, or else the "<?" of its declaration; that text
/// becomes UTF-8, and other text stays.
std::string AsUtf8(std::string text) {
    using namespace std::string_view_literals;
    const bool isMarked = text.starts_with("\xFF\xFE"sv) || text.starts_with("\xFE\xFF"sv);
    const bool isLittleEndian = text.starts_with("\xFF\xFE"sv) || text.starts_with("<\0?\0"sv);
    if (!isMarked && !isLittleEndian && !text.starts_with("\0<\0?"sv))
        return text;
    std::u16string units;
    for (size_t byte = isMarked ? 2 : 0; byte + 1 < text.size(); byte += 2) {
        const auto low = static_cast<unsigned char>(text[byte + (isLittleEndian ? 0 : 1)]);
        const auto high = static_cast<unsigned char>(text[byte + (isLittleEndian ? 1 : 0)]);
        units += static_cast<char16_t>(high << 8 | low);
    }
    constexpr char32_t kReplacement = 0xFFFD;
    std::string utf8;
    for (size_t unit = 0; unit < units.size(); ++unit) {
        const char32_t first = units[unit];
        const bool isLead = first >= 0xD800 && first < 0xDC00;
        const bool hasTrail =
            isLead && unit + 1 < units.size() && units[unit + 1] >= 0xDC00 && units[unit + 1] < 0xE000;
        if (hasTrail)
            AppendUtf8(utf8, 0x10000 + ((first - 0xD800) << 10) + (units[++unit] - 0xDC00));
        else
            AppendUtf8(utf8, first >= 0xD800 && first < 0xE000 ? kReplacement : first);
    }
    return utf8;
}

float EllipseCurvature(float radiusAlong, float radiusAcross) {
    return radiusAcross > kEpsilon ? std::min(radiusAlong / radiusAcross * kCircleCurvature, kFlattestCurvature)
                                   : kFlattestCurvature;
}

class SVGParser {
public:
    SVGParser(TextObj& pen, float unitsPerPixel) : fPen(pen), fMesh(*pen.Mesh()), fUnitsPerPixel(unitsPerPixel) {}

    void ReadTag(std::string_view text) {
        constexpr std::string_view kEntity = "!entity";
        text = TrimAsciiSpace(text);
        if (EqualsIgnoringCase(text.substr(0, kEntity.size()), kEntity)) {
            text.remove_prefix(kEntity.size());
            const std::string_view name = TrimAsciiSpace(TakeUntil(text, "\""));
            fStyles.DefineNamedStyle(name, TakeUntil(text, "\""));
            return;
        }
        SvgTag tag(text);
        NoteSvgPrefixes(tag);
        for (const std::string& prefix : fSvgPrefixes) {
            if (tag.name.starts_with(prefix)) {
                tag.name.remove_prefix(prefix.size());
                break;
            }
        }
        if (tag.starts)
            StartElement(tag);
        if (tag.ends)
            EndElement(tag.name);
    }

    void AddShapes() {
        for (auto& shape : fShapes)
            fMesh.AddShape(std::move(shape));
    }

private:
    using Drawer = void (SVGParser::*)(const SvgTag&);

    /// Keeps "svg:" when the element binds that prefix to the namespace of SVG, as the root written "svg:svg" does,
    /// or an element among unprefixed ones for those inside it. The binding is taken for the rest of the file.
    void NoteSvgPrefixes(const SvgTag& tag) {
        constexpr std::string_view kDeclaration = "xmlns:";
        for (const auto& [name, value] : tag.attributes) {
            if (!name.starts_with(kDeclaration) || value != "http://www.w3.org/2000/svg")
                continue;
            const std::string prefix = std::string(name.substr(kDeclaration.size())) + ':';
            if (std::ranges::find(fSvgPrefixes, prefix) == fSvgPrefixes.end())
                fSvgPrefixes.push_back(prefix);
        }
    }

    static Drawer DrawerOf(std::string_view element) {
        static constexpr std::pair<std::string_view, Drawer> kDrawers[] = {
            {"path", &SVGParser::DrawPath},       {"rect", &SVGParser::DrawRect}, {"circle", &SVGParser::DrawEllipse},
            {"ellipse", &SVGParser::DrawEllipse}, {"line", &SVGParser::DrawLine}, {"polyline", &SVGParser::DrawPoints},
            {"polygon", &SVGParser::DrawPoints},
        };
        const auto found = std::ranges::find(kDrawers, element, &std::pair<std::string_view, Drawer>::first);
        return found == std::end(kDrawers) ? nullptr : found->second;
    }

    void StartElement(const SvgTag& tag) {
        if (tag.name == "svg") {
            StartViewport(tag);
        } else if (tag.name == "g") {
            PushStyle(tag);  // Also among definitions, so that every end of a group has its own level to pop.
        } else if (tag.name == "defs") {
            fInDefinitions = true;
        } else if (const Drawer draw = DrawerOf(tag.name); draw && !fInDefinitions) {
            if (tag.name == "path" && std::exchange(fInPath, true))
                return;
            PushStyle(tag);
            if (fStyles.Top().shown)
                AddElement(tag, draw);
            fStyles.Pop();
        }
    }

    void EndElement(std::string_view name) {
        if (name == "svg") {
            // The root's own end pops nothing: it pushed nothing.
            if (fViewports.size() > 1)
                fStyles.Pop();
            if (!fViewports.empty())
                fViewports.pop_back();
        } else if (name == "g") {
            fStyles.Pop();
        } else if (name == "path") {
            fInPath = false;
        } else if (name == "defs") {
            fInDefinitions = false;
        }
    }

    /// The root's viewport is the drawing's frame. One inside it places and scales what it holds, which is not
    /// clipped to it, as nothing else of an import is.
    void StartViewport(const SvgTag& tag) {
        if (fViewports.empty()) {
            fViewports.push_back(SvgViewport::OfRoot(tag));
            return;
        }
        const auto [place, inner] = fViewports.back().Inner(tag);
        PushStyle(tag);  // Also among definitions, as a group, so that its end has its own level to pop.
        fStyles.Transform(place);
        if (!inner.shows)
            fStyles.Hide();
        fViewports.push_back(inner);
    }

    void PushStyle(const SvgTag& tag) {
        fStyles.Push();
        for (const auto& [name, value] : tag.attributes)
            fStyles.Apply(name, value);
    }

    /// Draws the element in user units, moves its points into place, and paints its curves as one shape.
    void AddElement(const SvgTag& tag, Drawer draw) {
        const int firstPoint = fMesh.GetNumPoints();
        const int firstCurve = fMesh.GetNumCurves();
        const SvgTransform& transform = fStyles.Top().transform;
        fPen.SetCurveTolerance(kCurveStrayPixels * fUnitsPerPixel,
                               {transform.a, transform.b, transform.c, transform.d});
        (this->*draw)(tag);
        if (firstCurve == fMesh.GetNumCurves())
            return;
        const SVGAttrib::Paint& paint = fStyles.Top().paint;
        if (paint.stroked)
            WidenStrokesAcross(fMesh, firstCurve, transform, fPen.CurFrame());
        for (int pointID = firstPoint; pointID < fMesh.GetNumPoints(); ++pointID) {
            M_Point& point = *fMesh.GetPoint(pointID);
            point.SetPos(transform.ToDocument(point.fPos), fPen.CurFrame());
        }

        // A mere line has nothing to fill, and a fill would leave it out of the shape.
        const bool hasArea = std::any_of(fMesh.Curves().begin() + firstCurve, fMesh.Curves().end(),
                                         [](const auto& curve) { return curve->GetNumPoints() > 2; });
        M_Shape& shape = *fShapes.emplace_back(std::make_unique<M_Shape>(fPen.CurFrame()));
        fPen.PaintShape(shape, firstCurve, fMesh.GetNumCurves() - 1,
                        {paint.filled && hasArea, paint.stroked, SvgColor(paint.fillRGB, paint.fillAlpha),
                         SvgColor(paint.strokeRGB, paint.strokeAlpha), paint.lineWidth * transform.Expansion()});
    }

    /// Returns the curve's ID.
    int DrawLoop(QK_Vector2 start, std::initializer_list<QK_Vector2> others) {
        fPen.IterateMoveTo(start);
        for (const QK_Vector2& point : others)
            fPen.IterateLineTo(point);
        return fPen.IterateCloseCurve();
    }

    void DrawPath(const SvgTag& tag) { DrawSvgPath(fPen, tag.Value("d"), fStyles.Top().paint.filled); }

    void DrawPoints(const SvgTag& tag) {
        DrawSvgPoints(fPen, tag.Value("points"), tag.name == "polygon", fStyles.Top().paint.filled);
    }

    void DrawLine(const SvgTag& tag) {
        fPen.IterateMoveTo({Length(tag, "x1", kAcross), Length(tag, "y1", kDown)});
        fPen.IterateLineTo({Length(tag, "x2", kAcross), Length(tag, "y2", kDown)});
        fPen.IterateEndCurve();
    }

    static constexpr SvgViewport::Extent kAcross = SvgViewport::Extent::kAcross;
    static constexpr SvgViewport::Extent kDown = SvgViewport::Extent::kDown;
    static constexpr SvgViewport::Extent kDiagonal = SvgViewport::Extent::kDiagonal;

    /// A coordinate or length of the element, a percentage of the viewport that it is drawn in; 0 when absent.
    std::optional<float> OptionalLength(const SvgTag& tag, std::string_view name, SvgViewport::Extent extent) const {
        return fViewports.empty() ? SvgScanner(tag.Value(name)).Number()
                                  : fViewports.back().Length(tag.Value(name), extent);
    }
    float Length(const SvgTag& tag, std::string_view name, SvgViewport::Extent extent) const {
        return OptionalLength(tag, name, extent).value_or(0);
    }

    void DrawRect(const SvgTag& tag) {
        const QK_Vector2 corner(Length(tag, "x", kAcross), Length(tag, "y", kDown));
        const QK_Vector2 across(Length(tag, "width", kAcross), 0);
        const QK_Vector2 down(0, Length(tag, "height", kDown));
        if (across.x == 0 || down.y == 0)
            return;
        const QK_Vector2 radii =
            CornerRadii(OptionalLength(tag, "rx", kAcross), OptionalLength(tag, "ry", kDown), {across.x, down.y});
        if (radii.x > 0 && radii.y > 0)
            DrawRoundedRect(corner, {across.x, down.y}, radii);
        else
            DrawLoop(corner, {corner + across, corner + across + down, corner + down});
    }

    /// As SVG reads "rx" and "ry": one that is missing or negative takes the other's value, and neither reaches past
    /// the middle of its side. None for a rectangle of negative size, which draws with square corners.
    static QK_Vector2 CornerRadii(std::optional<float> rx, std::optional<float> ry, QK_Vector2 size) {
        const auto radius = [](std::optional<float> value) { return value && *value >= 0 ? value : std::nullopt; };
        rx = radius(rx);
        ry = radius(ry);
        if (size.x < 0 || size.y < 0)
            return {};
        return {std::min(rx.value_or(ry.value_or(0)), size.x / 2), std::min(ry.value_or(rx.value_or(0)), size.y / 2)};
    }

    /// Each corner a quarter of an ellipse, as a cubic.
    void DrawRoundedRect(QK_Vector2 corner, QK_Vector2 size, QK_Vector2 radii) {
        constexpr float kQuarterHandle = 0.5522847f;  // 4/3 (sqrt 2 - 1).
        const QK_Vector2 handle = radii * (1 - kQuarterHandle);
        const float left = corner.x;
        const float top = corner.y;
        const float right = corner.x + size.x;
        const float bottom = corner.y + size.y;
        fPen.IterateMoveTo({left + radii.x, top});
        fPen.StraightTo({right - radii.x, top});
        fPen.CubicTo({right - handle.x, top}, {right, top + handle.y}, {right, top + radii.y});
        fPen.StraightTo({right, bottom - radii.y});
        fPen.CubicTo({right, bottom - handle.y}, {right - handle.x, bottom}, {right - radii.x, bottom});
        fPen.StraightTo({left + radii.x, bottom});
        fPen.CubicTo({left + handle.x, bottom}, {left, bottom - handle.y}, {left, bottom - radii.y});
        fPen.StraightTo({left, top + radii.y});
        fPen.CubicTo({left, top + handle.y}, {left + handle.x, top}, {left + radii.x, top});
        fPen.IterateCloseCurve();
    }

    void DrawEllipse(const SvgTag& tag) {
        const bool isCircle = tag.name == "circle";
        const QK_Vector2 center(Length(tag, "cx", kAcross), Length(tag, "cy", kDown));
        const QK_Vector2 across(std::fabs(isCircle ? Length(tag, "r", kDiagonal) : Length(tag, "rx", kAcross)), 0);
        const QK_Vector2 down(0, std::fabs(isCircle ? Length(tag, "r", kDiagonal) : Length(tag, "ry", kDown)));
        if (across.x == 0 || down.y == 0)
            return;
        // Four points of the right curvatures make an ellipse only while a stretch or a slant does not move them.
        if (!fStyles.Top().transform.IsConformal()) {
            DrawRoundedRect(center - across - down, (across + down) * 2, across + down);
            return;
        }
        M_Curve& curve = *fMesh.GetCurve(DrawLoop(center + down, {center + across, center - down, center - across}));
        const float curvatures[] = {EllipseCurvature(across.x, down.y), EllipseCurvature(down.y, across.x)};
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            curve.SetCurvature(position, curvatures[position % 2], fPen.CurFrame());
    }

    TextObj& fPen;
    M_Mesh& fMesh;
    SvgStyleStack fStyles;
    M_Mesh::List<M_Shape> fShapes;
    std::vector<std::string> fSvgPrefixes;  ///< Such as "svg:", bound to the namespace of SVG.
    std::vector<SvgViewport> fViewports;    ///< Of the open "svg" elements, the root first.
    float fUnitsPerPixel;
    bool fInPath = false;
    bool fInDefinitions = false;
};

}  // namespace

void TextObj::ImportSVG(QK_IoStream& stream, int docHeight, bool, const OutlineProgress& progress, bool) {
    fDocHeight = docHeight;
    std::string contents(std::max(stream.FileSize(), 0), '\0');
    contents.resize(std::max(stream.ReadBytes(contents.data(), static_cast<int>(contents.size())), 0));
    contents = AsUtf8(std::move(contents));

    const SvgStructure structure = CheckSvgStructure(contents);
    if (!structure.fault.empty()) {
        stream.SetErrorMessage(ShownFault(structure.fault).c_str());
        return;
    }
    if (structure.frame)
        fDrawingFrame = *structure.frame;

    const CleanupPause pause(*fMesh);
    SVGParser parser(*this, structure.unitsPerPixel);
    float reported = 0;
    std::string_view text = contents;
    for (std::string_view tag; !IsImportFull() && TakeSvgTag(text, tag);) {
        parser.ReadTag(tag);
        const float fraction = 1 - static_cast<float>(text.size()) / contents.size();
        if (progress && fraction > reported + kProgressStep) {
            reported = fraction;
            progress(false, fraction);
        }
    }
    parser.AddShapes();
    if (IsImportFull())
        WarnOfTooManyPoints();
}
