// The text of a shape. Writers always use the newest layout; only readers know the older ones.

#include "base/io/qk_io_stream.h"
#include "base/io/stream_guards.h"
#include "engine/io/record_io.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_shape.h"
#include "engine/mesh/mesh_format.h"

namespace {

// A link without a style writes its stored text back, so loading and saving again does not lose
// it.
void SaveStyleLink(QK_IoStream* stream, const M_Style* style, const QK_String& unresolvedName) {
    const bool byUUID = stream->Version() >= kVersionLinksByUUID || stream->Context<StylesKeepTheirUUIDs>();
    stream->Indent();
    stream->WriteQuoteString(!style ? unresolvedName : byUUID ? style->fUUID : style->fName);
    stream->Newline();
}

}  // namespace

// One routine reads and writes, so both directions keep the same order of fields.
void M_Shape::TransferFlags(RecordIo& io) {
    io.BeginLine();
    io.Values({fName, fSelected});
    // A disk file never carries the hidden flag; a shape read from one keeps the false that `Load`
    // set beforehand.
    if (io.Holds(kVersionHiddenShapes) && !io.IsDiskFile())
        io.Values({fHidden});
    io.Values({fHasFill, fHasOutline});
    if (io.Holds(kVersionFillAllowed))
        io.Values({fFillAllowed});
    io.Space();
    io.EndLine();
}

void M_Shape::TransferPlacement(RecordIo& io) {
    if (io.Holds(kVersionKeyedEffectPlacement)) {
        io.Channel(fEffectScale);
        io.Channel(fEffectRotation);
        io.Channel(fEffectOffset);
    } else {
        // These stand for texts older than version 16. Versions 16 and 17 hold three plain values,
        // which become keys at frame 0.
        float scale = 1;
        float rotation = 0;
        QK_Vector2 offset;
        if (io.Since(kVersionEffectPlacement))
            io.Values({scale, rotation, offset});
        fEffectScale.SetValue(0, scale);
        fEffectRotation.SetValue(0, rotation);
        fEffectOffset.SetValue(0, offset);
    }
    if (io.Holds(kVersionShapeThickness))
        io.Channel(f3DThickness);
    else
        f3DThickness.SetValue(0, kDefaultThickness);
}

bool M_Shape::LoadEdges(QK_IoStream* stream, int curveBase) {
    int count = 0;
    if (!stream->ReadCount(&count))
        return false;
    fEdges.clear();
    fCachedPoints.clear();
    for (int i = 0; i < count; ++i) {
        ShapeEdge edge;
        int flags = 0;
        if (!stream->ReadAll(&edge.curveID, &edge.segment))
            return false;
        if (stream->Version() >= kVersionEdgeFlags && !stream->Read(&flags))
            return false;
        // Curve 2 of the text becomes curve 7 in a mesh that held 5 before. This has to come
        // before `CurveOf`, and the text's curves have to be in the mesh by then, or the dead end
        // below is not found.
        edge.curveID = RebasedID(edge.curveID, curveBase);
        edge.flags = static_cast<unsigned char>(flags);
        if (const M_Curve* curve = CurveOf(edge); curve && curve->IsSegmentDeadEnd(edge.segment))
            edge.flags |= ShapeEdge::kDeadEnd;
        fEdges.push_back(edge);
    }
    return true;
}

void M_Shape::SaveEdges(QK_IoStream* stream) const {
    stream->WriteIndentedLine(GetNumEdges());
    ScopedIndent indent(*stream);
    // Flags go out as a signed number: 255 is written as -1, and the cast to `unsigned char` in
    // `LoadEdges` turns that back into 255.
    for (const ShapeEdge& edge : fEdges)
        stream->WriteIndentedLine(edge.curveID, edge.segment, int{static_cast<signed char>(edge.flags)});
}

bool M_Shape::Load(QK_IoStream* stream, int curveBase, const char* docPath) {
    // Set first, because `TransferFlags` touches these two only where the text holds them.
    fHidden = false;
    fFillAllowed = true;
    RecordIo io = RecordIo::Reading(stream);
    TransferFlags(io);
    TransferPlacement(io);
    if (!io.Ok() || !LoadEdges(stream, curveBase) || !fMyStyle.Load(stream, false, false, docPath))
        return false;
    // Just the texts of the links are read here, a name or a UUID; the style pointers are not set.
    io.Values({fInheritedStyleName, fInheritedStyleName2});
    SortEdges();
    return io.Ok();
}

// `Load` takes the parts in this same order, so a change to one needs its counterpart in the
// other. Not const, since the transfer methods can also fill the fields.
void M_Shape::Save(QK_IoStream* stream, const char* docPath) {
    RecordIo io = RecordIo::Writing(stream);
    TransferFlags(io);
    TransferPlacement(io);
    ScopedIndent indent(*stream);
    SaveEdges(stream);
    fMyStyle.Save(stream, false, false, docPath);
    SaveStyleLink(stream, fInheritedStyle, fInheritedStyleName);
    SaveStyleLink(stream, fInheritedStyle2, fInheritedStyleName2);
    stream->Newline();
}
