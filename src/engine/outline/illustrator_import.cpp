// Paths and their colours from Illustrator files up to version 8, and from plain EPS.

#include <algorithm>
#include <array>
#include <vector>

#include "base/io/qk_io_stream.h"
#include "base/text/app_strings.h"
#include "base/text/ascii.h"
#include "base/text/number_text.h"
#include "engine/engine_host.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/outline/illustrator_tokens.h"
#include "engine/outline/outline_import.h"

namespace {

// Draws the paths of an Illustrator or plain EPS stream into a text object's mesh, reading the
// stream twice. The first pass only decides whether the dialect is one that can be followed. After
// a rewind, the second hands each token to a reader that keeps the current colours, stroke width
// and compound depth as its state and drives the text object as a pen. A painting operator gathers
// the curves added since the last painting into a shape, with the state of that moment. The shapes
// wait in the reader until the tokens end, and only once the mesh has them are stray closed pairs
// deleted.
constexpr int kMostPoints = 10000;
constexpr float kSimplifyAngle = 0.034906585f;  // 2 degrees.

void Warn(const char* headline, const char* detail, const char* advice) {
    EngineAlert alert;
    alert.fLines[0] = AppString(headline);
    alert.fLines[1] = AppString(detail);
    alert.fLines[2] = AppString(advice);
    alert.fButtons[0] = AppString("/Strings/OK=OK");
    EngineHost::Current().Alert(alert);
}

/// An operator and the numbers that lead its operands.
struct Command {
    // The operator is what follows the last blank, so the token must come trimmed: "10 20 m" gives
    // the name "m", two numbers and operands.
    explicit Command(std::string_view token) {
        const size_t gap = token.find_last_of(" \t\r\n");
        const std::string_view written = gap == token.npos ? token : token.substr(gap + 1);
        name = QK_String(written);
        name.ToLower();
        // Taken from the text as written, since the name is in lower case by now. It asks only
        // that no lower-case letter occurs, so "*U" counts as upper case.
        isUpperCase = std::ranges::none_of(written, IsAsciiLower);
        hasOperands = gap != token.npos;
        NumberScanner scanner(token);
        while (count < std::ssize(numbers) && scanner.Read(&numbers[count]))
            ++count;
    }

    // Numbers that the token lacked read as 0 here, so callers compare `count` with what they need
    // first: index 2 takes the fifth and sixth numbers.
    QK_Vector2 Point(int index) const {
        return {TextObj::Tame(numbers[2 * index]), TextObj::Tame(numbers[2 * index + 1])};
    }

    QK_String name;  ///< In lower case.
    bool isUpperCase = false;
    bool hasOperands = false;
    std::array<float, 6> numbers = {};
    int count = 0;
};

class IllustratorReader {
public:
    // Curves that the mesh holds already lie below the first unpainted ID, so the first painting
    // leaves them out.
    IllustratorReader(TextObj& pen, int docHeight)
        : fPen(pen), fMesh(*pen.Mesh()), fDocHeight(docHeight), fFirstUnpainted(fMesh.GetNumCurves()) {}

    void ReadToken(std::string_view token) {
        if (token.starts_with('%')) {
            ReadComment(QK_String(token));
            return;
        }
        const Command command(token);
        // Tested ahead of the body check, so a width set in the prolog or setup counts too. It is
        // scaled at once, with the bounding box read so far; a later box does not change it.
        if (command.name == "w" && command.count > 0)
            fStrokeWidth = command.numbers[0] * fBoxScale;
        else if (fInBody && !command.hasOperands)
            ReadBareOperator(command);
        else if (fInBody && !ReadPathOperator(command))
            ReadColorOperator(command);
    }

    void AddShapes() {
        for (auto& shape : fShapes)
            fMesh.AddShape(std::move(shape));
    }

    /// A closed path of two points encloses nothing: it is a stray of the file, which no shape should keep.
    void DropClosedPairs() {
        for (auto curve = fClosedCurves.rbegin(); curve != fClosedCurves.rend(); ++curve) {
            // The curves are kept by pointer and their IDs asked for afresh, as each deletion may
            // change them. The ID is tested before the curve is read, so a pointer for which the
            // mesh has no ID is not followed.
            const int curveID = fMesh.GetCurveID(*curve);
            if (curveID >= 0 && (*curve)->GetNumPoints() == 2)
                fMesh.DeletePoint((*curve)->GetPointID(0));
        }
    }

private:
    using Rgb = std::array<float, 3>;

    void ReadComment(QK_String comment) {
        comment.ToLower();
        if (comment == "%%beginprolog" || comment == "%%endprolog" || comment == "%%beginsetup")
            fInBody = false;
        else if (comment == "%%endsetup")
            fInBody = true;
        else if (comment.BeginsWith("%%+ procset adobe_cmykcolor") ||
                 comment.BeginsWith("%%documentprocesscolors: cyan magenta yellow"))
            fIsCmykFile = true;
        else if (comment == "%%documentprocesscolors: black")
            fIsBlackOnly = true;
        else if (comment.BeginsWith("%%boundingbox:"))
            ReadBoundingBox(comment.RightAfterFirst(':'));
    }

    void ReadBoundingBox(const QK_String& numbers) {
        float left = 0;
        float bottom = 0;
        float right = 0;
        float top = 0;
        // A box of "0 0 612 792" in a document 396 pixels high gives 396 / 792 = 0.5. One without
        // four numbers, such as "(atend)", leaves the scale as it was, and one of no height gives
        // 1 rather than a division by zero. The scale serves stroke widths alone; points go to the
        // pen as the file has them.
        if (NumberScanner(numbers.View()).ReadAll(&left, &bottom, &right, &top))
            fBoxScale = top == bottom ? 1 : fDocHeight / (top - bottom);
    }

    // False for an operator that is no path operator or has too few numbers, which the caller then
    // tries as a colour.
    bool ReadPathOperator(const Command& command) {
        const QK_String& name = command.name;
        const bool isRelative = name == "rmoveto" || name == "rlineto" || name == "rcurveto";
        // All points of a relative curve count from the point before it, not from each other. With
        // a last point of (10, 20), "5 0 rlineto" goes to (15, 20).
        const QK_Vector2 origin = isRelative ? fPen.LastPoint() : QK_Vector2();
        const auto at = [&](int index) { return origin + command.Point(index); };
        if ((name == "m" || name == "mo" || name.EndsWith("moveto")) && command.count >= 2)
            fPen.IterateMoveTo(at(0));
        else if ((name == "l" || name == "li" || name.EndsWith("lineto")) && command.count >= 2)
            fPen.StraightTo(at(0));
        else if ((name == "c" || name == "cv" || name.EndsWith("curveto")) && command.count >= 6)
            fPen.CubicTo(at(0), at(1), at(2));
        else if ((name == "v" || name == "y") && command.count >= 4)
            fPen.ConicTo(at(0), at(1));
        else
            return false;
        return true;
    }

    void ReadColorOperator(const Command& command) {
        const QK_String& name = command.name;
        const bool isInk = name == "k" || name == "x";
        const bool hasFour = command.count >= 4;
        // Only upper-case names of one or two letters, such as "K" or "XA", set the stroke;
        // "setgray" sets the fill in either case.
        Rgb& color = command.isUpperCase && name.Length() <= 2 ? fStrokeColor : fFillColor;
        if ((name == "g" || name == "setgray") && command.count > 0) {
            color.fill(command.numbers[0]);
        } else if (isInk && hasFour && fIsBlackOnly && !fIsCmykFile) {
            // In a file of black ink alone the fourth number decides the grey: "0 0 0 0.75 k"
            // gives 0.25 for all three parts.
            color.fill(1 - command.numbers[3]);
        } else if (hasFour && (isInk || name == "cmyk" || (name == "xa" && fIsCmykFile))) {
            AICmykToRgb(command.numbers.data(), color.data());
        } else if (isInk || name == "cmyk" || name == "xa" || name == "xx") {
            // Reached by inks of fewer than four numbers, and by "xa" and "xx", whose first three
            // numbers are taken as red, green and blue. Parts without a number keep their earlier
            // value.
            for (int i = 0; i < std::min(command.count, 3); ++i)
                color[i] = isInk && !fIsCmykFile ? 1 - command.numbers[i] : command.numbers[i];
        }
    }

    /// An upper-case operator leaves its path open, unless it fills it.
    void ReadBareOperator(const Command& command) {
        const QK_String& name = command.name;
        const bool open = command.isUpperCase;
        if (name == "b") {
            Paint(false, true, true);
        } else if (name == "f" || name == "fill") {
            Paint(false, true, false);
        } else if (name == "s") {
            Paint(open, false, true);
        } else if (name == "p") {
            // "p" closes and fills the path without a stroke; "P" leaves it open and strokes it
            // without a fill.
            Paint(open, !open, open);
        } else if (name == "n") {
            // Nothing is painted and the first unpainted ID stays, so the next painting takes this
            // curve into its shape as well.
            FinishCurve(open);
        } else if (name == "*u") {
            // "*u" goes one level in and "*U" one out. A stray "*U" stays at 0, as a negative
            // depth would make the next "*u" come out at 0 and its paths fall into separate
            // shapes.
            fCompoundDepth = std::max(0, fCompoundDepth + (command.isUpperCase ? -1 : 1));
            if (fCompoundDepth == 0)
                fCompoundShape = nullptr;
        }
    }

    void FinishCurve(bool open) {
        if (open) {
            fPen.IterateEndCurve();
        } else if (const int curveID = fPen.IterateCloseCurve(); curveID >= 0) {
            fClosedCurves.push_back(fMesh.GetCurve(curveID));
        }
    }

    static rgb_color Bytes(const Rgb& color) {
        // 0.5 becomes 127, as the fraction of 127.5 is cut off; values outside 0 to 1 end at 0 or
        // 255.
        const auto byte = [&](int i) { return ClampToByte(TruncateToInt(color[i] * 255)); };
        return {byte(0), byte(1), byte(2), 255};
    }

    /// Paints all curves since the last painting; inside a compound path they join one shape.
    void Paint(bool open, bool fill, bool stroke) {
        FinishCurve(open);
        M_Shape* shape = fCompoundShape;
        // Without new curves no empty shape is made. An open compound shape is painted even then,
        // with a last ID one below the first.
        if (!shape && fFirstUnpainted == fMesh.GetNumCurves())
            return;
        if (!shape)
            shape = fShapes.emplace_back(std::make_unique<M_Shape>(fPen.CurFrame())).get();
        // With a first unpainted ID of 3 and five curves in the mesh, curves 3 and 4 are painted.
        fPen.PaintShape(*shape, fFirstUnpainted, fMesh.GetNumCurves() - 1,
                        {fill, stroke, Bytes(fFillColor), Bytes(fStrokeColor), fStrokeWidth});
        fFirstUnpainted = fMesh.GetNumCurves();
        // The first painting inside a compound path makes the shape, and later ones find it here
        // until the depth is back at 0.
        fCompoundShape = fCompoundDepth > 0 ? shape : nullptr;
    }

    TextObj& fPen;
    M_Mesh& fMesh;
    int fDocHeight;
    int fFirstUnpainted;  ///< A curve ID.
    M_Mesh::List<M_Shape> fShapes;
    std::vector<const M_Curve*> fClosedCurves;
    M_Shape* fCompoundShape = nullptr;
    int fCompoundDepth = 0;
    Rgb fFillColor = {};
    Rgb fStrokeColor = {};
    float fStrokeWidth = 0;  ///< Pixels of the document.
    float fBoxScale = 1;     ///< Pixels of the document for one point of the file.
    // True from the start, so that a file without prolog or setup comments is read from its first
    // token.
    bool fInBody = true;
    bool fIsCmykFile = false;
    bool fIsBlackOnly = false;
};

/// The operators that plain PostScript may use for its paths to be read here; other programs' EPS files define
/// procedures of their own, transform and colour their art in ways that this reader does not follow.
constexpr std::string_view kPlainPostScript[] = {
    "moveto", "rmoveto", "lineto",    "rlineto", "curveto",  "rcurveto", "setgray",
    "fill",   "newpath", "closepath", "gsave",   "grestore", "showpage",
};

constexpr const char* kDialects =
    "Only Adobe Illustrator files of version 8 or earlier are read, and EPS files that draw with moveto, lineto, "
    "curveto, setgray and fill alone.";

/// Why the file is not in a dialect that this reader follows; empty when it is. An Illustrator file says so in its
/// comments before its art begins.
std::string DialectFault(QK_IoStream& stream) {
    bool isIllustrator = false;
    bool inBody = true;
    std::string creator;
    for (std::string raw = ReadIllustratorToken(stream); !raw.empty(); raw = ReadIllustratorToken(stream)) {
        const std::string_view token = TrimAsciiSpace(raw);
        QK_String lower(token);
        lower.ToLower();
        if (lower.BeginsWith("%%creator:")) {
            // Cut from the token rather than its lower-case copy, as the name is shown to the
            // user; 10 is the length of "%%creator:".
            creator = TrimAsciiSpace(token.substr(10));
            isIllustrator |= lower.Contains("adobe illustrator");
        }
        isIllustrator |= lower.BeginsWith("%ai") || lower.BeginsWith("%%ai");
        if (lower == "%%beginprolog" || lower == "%%beginsetup")
            inBody = false;
        else if (lower == "%%endprolog" || lower == "%%endsetup")
            inBody = true;
        // A PDF file has an alert of its own.
        if (isIllustrator || EqualsIgnoringCase(token.substr(0, 4), "%pdf"))
            return {};
        // The prolog and setup define procedures rather than draw, and a token without a letter
        // holds no operator to judge.
        if (token.starts_with('%') || !inBody ||
            std::ranges::none_of(token, [](char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }))
            continue;
        const Command command(token);
        // Short forms such as "m" or "li" are not in the list, though the reader knows them: they
        // pass only after a comment has shown the file to be Illustrator's.
        if (std::ranges::find(kPlainPostScript, command.name.View()) == std::end(kPlainPostScript)) {
            const std::string from = creator.empty() ? "" : " (from " + creator + ")";
            return "This file is PostScript of another kind" + from + ": it uses \"" +
                   std::string(command.name.View()) + "\". " + kDialects;
        }
    }
    return {};
}

/// Shows why, when the import cannot go on.
bool MustStop(std::string_view token, bool hasTooManyPoints) {
    if (EqualsIgnoringCase(token.substr(0, 4), "%pdf")) {
        Warn("/File/ImportIllustrator/TooNew1=This file can't be imported.",
             "/File/ImportIllustrator/TooNew2=(It is in an unsupported format.)",
             "/File/ImportIllustrator/TooNew3=Please save the file in Illustrator 8 (or earlier) format.");
        return true;
    }
    if (hasTooManyPoints)
        WarnOfTooManyPoints();
    return hasTooManyPoints;
}

}  // namespace

void AICmykToRgb(const float* cmyk, float* rgb) {
    // Black darkens each part alike: 0, 0.5, 1 and 0.2 give 0.8, 0.4 and 0.
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1 - cmyk[i]) * (1 - cmyk[3]);
}

void TextObj::ImportIllustrator(QK_IoStream& stream, int docHeight, bool limitSubdivision,
                                const OutlineProgress& progress, bool noPointLimit) {
    fSimplifyAngle = kSimplifyAngle;
    fLimitSubdivision = limitSubdivision;
    fDocHeight = docHeight;
    if (const std::string fault = DialectFault(stream); !fault.empty()) {
        stream.SetErrorMessage(ShownFault(fault).c_str());
        return;
    }
    // The dialect check has used up the stream or stopped somewhere within it.
    stream.Rewind();
    // Declared before the reader, so it lasts through the shapes and deletions at the end and
    // outlives the reader's curve pointers.
    const CleanupPause pause(*fMesh);
    IllustratorReader reader(*this, docHeight);
    const int size = stream.FileSize();
    for (std::string raw = ReadIllustratorToken(stream); !raw.empty(); raw = ReadIllustratorToken(stream)) {
        if (progress && size > 0)
            progress(false, static_cast<float>(stream.FilePos()) / size);
        const std::string_view token = TrimAsciiSpace(raw);
        // Tested before the token is drawn: 10000 points still let one more token in, which may
        // add several. Stopping here keeps what was drawn so far, as the steps after the loop
        // still run.
        if (MustStop(token, noPointLimit ? IsImportFull() : fMesh->GetNumPoints() > kMostPoints))
            break;
        reader.ReadToken(token);
    }
    reader.AddShapes();
    reader.DropClosedPairs();
}
