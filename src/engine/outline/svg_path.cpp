#include "engine/outline/svg_path.h"

#include <array>

#include "base/text/ascii.h"
#include "engine/mesh/m_mesh.h"
#include "engine/outline/svg_arc.h"
#include "engine/outline/svg_scanner.h"
#include "engine/outline/text_obj.h"

namespace {

/// The joins that close paths are smooth up to a turn of 30 degrees.
constexpr float kCornerCosine = 0.866f;

void EndSubpath(TextObj& pen, bool filled) {
    if (!filled) {
        pen.IterateEndCurve();
        return;
    }
    const bool hasGap = !pen.IsBackAtCurveStart();
    const int curveID = pen.IterateCloseCurve(kCornerCosine);
    if (M_Curve* curve = curveID >= 0 ? pen.Mesh()->GetCurve(curveID) : nullptr; curve && curve->fClosed && hasGap)
        curve->SetSegmentOn(curve->GetNumSegments() - 1, false);
}

int ArgumentCount(char command) {
    switch (command) {
        case 'A': return 7;
        case 'C': return 6;
        case 'Q':
        case 'S': return 4;
        case 'L':
        case 'M':
        case 'T': return 2;
        case 'H':
        case 'V': return 1;
        default: return 0;
    }
}

/// Follows the commands of one path.
class PathReader {
public:
    PathReader(TextObj& pen, bool filled) : fPen(pen), fFilled(filled) {}

    void Read(std::string_view data) {
        SvgScanner scanner(data);
        while (!scanner.AtEnd() && !fPen.IsImportFull()) {
            const bool wantsFlag = fCommand == 'A' && (fCount == 3 || fCount == 4);
            if (const std::optional<float> number = wantsFlag ? scanner.Flag() : scanner.Number())
                AddArgument(*number);
            else
                BeginCommand(TakeLetter(scanner));
        }
        EndSubpath(fPen, fFilled);
    }

private:
    /// A number out of range does not read, and each of its characters would become a letter of no arguments in turn,
    /// the rest of the number being read again after each: a long run of digits took time by the square of its
    /// length. The run is passed over at once, which leaves the command where the first of its letters left it.
    static char TakeLetter(SvgScanner& scanner) {
        const char letter = scanner.TakeCharacter();
        if (kSvgNumberCharacters.find(letter) != std::string_view::npos)
            scanner.SkipNumberCharacters();
        return letter;
    }

    void BeginCommand(char letter) {
        fCommand = ToAsciiUpper(letter);
        fRelative = IsAsciiLower(letter);
        fCount = 0;
        if (fCommand == 'Z') {
            fPen.IterateCloseCurve(kCornerCosine);
            fCurrent = fSubpathStart;
            fPreviousCommand = fCommand;
        }
    }

    void AddArgument(float number) {
        if (ArgumentCount(fCommand) == 0)
            return;
        fArguments[fCount++] = number;
        if (fCount < ArgumentCount(fCommand))
            return;
        fCount = 0;
        const QK_Vector2 end = EndPoint();
        if (fCommand == 'M') {
            StartSubpath(end);
            fCommand = 'L';
        } else {
            if (!fPen.IsCurveOpen())
                StartSubpath(fCurrent);
            DrawTo(end);
        }
        fPreviousCommand = fCommand;
        fCurrent = end;
    }

    void StartSubpath(QK_Vector2 start) {
        EndSubpath(fPen, fFilled);
        fPen.IterateMoveTo(start);
        fSubpathStart = start;
    }

    QK_Vector2 Origin() const { return fRelative ? fCurrent : QK_Vector2(); }
    QK_Vector2 PointAt(int argument) const {
        return Origin() + QK_Vector2(fArguments[argument], fArguments[argument + 1]);
    }

    QK_Vector2 EndPoint() const {
        if (fCommand == 'H')
            return {Origin().x + fArguments[0], fCurrent.y};
        if (fCommand == 'V')
            return {fCurrent.x, Origin().y + fArguments[0]};
        return PointAt(ArgumentCount(fCommand) - 2);
    }

    /// The control point that carries on smoothly from the previous command, if that was one of `kinds`.
    QK_Vector2 MirroredControl(std::string_view kinds) const {
        return kinds.find(fPreviousCommand) != kinds.npos ? fCurrent * 2 - fLastControl : fCurrent;
    }

    void DrawTo(QK_Vector2 end) {
        if (fCommand == 'C' || fCommand == 'S') {
            const QK_Vector2 first = fCommand == 'C' ? PointAt(0) : MirroredControl("CS");
            fLastControl = PointAt(fCommand == 'C' ? 2 : 0);
            fPen.CubicTo(first, fLastControl, end);
        } else if (fCommand == 'Q' || fCommand == 'T') {
            fLastControl = fCommand == 'Q' ? PointAt(0) : MirroredControl("QT");
            fPen.ConicTo(fLastControl, end);
        } else if (fCommand == 'A') {
            DrawArcTo(end);
        } else {
            fPen.StraightTo(end);
        }
    }

    void DrawArcTo(QK_Vector2 end) {
        if ((end - fCurrent).Mag() < kEpsilon)
            return;
        const SvgArc arc = {fCurrent,
                            end,
                            {fArguments[0], fArguments[1]},
                            fArguments[2],
                            fArguments[3] > kEpsilon,
                            fArguments[4] > kEpsilon};
        const std::vector<BezierControls> cubics = ArcCubics(arc);
        if (cubics.empty())
            fPen.StraightTo(end);  // An arc without a radius is a line.
        for (const BezierControls& cubic : cubics)
            fPen.CubicTo(cubic[1], cubic[2], cubic[3]);
    }

    TextObj& fPen;
    bool fFilled;
    char fCommand = 0;  ///< Both in upper case.
    char fPreviousCommand = 0;
    bool fRelative = false;
    std::array<float, 7> fArguments = {};
    int fCount = 0;
    QK_Vector2 fCurrent;
    QK_Vector2 fSubpathStart;
    QK_Vector2 fLastControl;
};

}  // namespace

void DrawSvgPath(TextObj& pen, std::string_view data, bool filled) {
    PathReader(pen, filled).Read(data);
}

void DrawSvgPoints(TextObj& pen, std::string_view points, bool closed, bool filled) {
    SvgScanner scanner(points);
    while (!pen.IsImportFull()) {
        const std::optional<float> x = scanner.Number();
        const std::optional<float> y = scanner.Number();
        if (!x || !y)
            break;
        if (pen.IsCurveOpen())
            pen.StraightTo({*x, *y});
        else
            pen.IterateMoveTo({*x, *y});
    }
    if (closed)
        pen.IterateCloseCurve();
    else
        EndSubpath(pen, filled);
}
