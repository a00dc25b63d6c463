// The text form of a style.

#include "base/io/qk_mem_stream.h"
#include "base/io/stream_guards.h"
#include "engine/io/file_version.h"
#include "engine/io/record_io.h"
#include "engine/style/m_style.h"
#include "engine/style/shape_style_factory.h"

namespace {

constexpr int kVersionBrushTint = 17;
constexpr int kVersionRoundCaps = 26;  // Every line had them, until the next version made it a choice.
constexpr int kVersionLineCaps = 27;
constexpr int kVersionStoredUUID = 47;

constexpr int kEmptySlot = -1;

// The built-in brushes were renumbered after the older generation of the format.
constexpr const char* kOldBrushPrefix = "Brush0";
constexpr const char* kNewBrushPrefix = "Brush5";

// "Brush512" with "Brush5" changed to "Brush0" gives "Brush012"; a name without the prefix passes
// unchanged.
QK_String ChangePrefix(const QK_String& name, const QK_String& from, const char* to) {
    return name.BeginsWith(from) ? to + name.Right(name.Length() - from.Length()) : name;
}

// Transfers one slot: a line with the style ID, then the effect's own block. An empty slot is the
// line -1 alone and counts as success.
bool TransferEffect(RecordIo& io, std::unique_ptr<M_ShapeStyle>& effect, const char* docPath) {
    QK_IoStream* stream = io.Stream();
    int styleID = effect ? effect->StyleID() : kEmptySlot;
    io.Line(styleID);
    if (!io.Ok() || styleID < 0)
        return io.Ok();

    if (io.IsReading()) {
        // An unknown ID fails the whole read, since the length of its block cannot be known here.
        effect = CreateShapeStyle(styleID);
        return (effect && effect->Load(stream, nullptr, docPath)) || FailRead(stream);
    }
    stream->Indent();
    stream->Tab();
    effect->Save(stream, docPath);
    stream->Newline();
    return true;
}

}  // namespace

void M_Style::Save(QK_IoStream* stream, bool skipFill, bool skipLine, const char* docPath) {
    RecordIo io = RecordIo::Writing(stream);
    Transfer(io, skipFill, skipLine, docPath);
}

bool M_Style::Load(QK_IoStream* stream, bool skipFill, bool skipLine, const char* docPath) {
    // An empty slot in the text leaves the pointer alone, so old effects must go first. Skipped
    // parts keep theirs.
    if (!skipFill) {
        fFillEffect.reset();
        fFillEffect2.reset();
    }
    if (!skipLine)
        fLineEffect.reset();
    // The text may bring another fBrushName, and the cached pointers would still show the old
    // brush.
    ClearBrushCache();

    RecordIo io = RecordIo::Reading(stream);
    return Transfer(io, skipFill, skipLine, docPath);
}

void M_Style::CopyFrom(M_Style& other, bool skipFill, bool skipLine, const char* docPath) {
    QK_MemStream stream;
    stream.OpenWrite();
    // The copy passes the same version checks as a file of this version: a field that the version
    // does not carry is not copied. Below 47, for example, fUUID becomes fName.
    stream.SetVersion(gProjFileVersion);
    // Keeps the numbers from being rounded on their way through text.
    stream.SetExactFloats(true);
    other.Save(&stream, skipFill, skipLine, docPath);
    stream.Rewind();
    Load(&stream, skipFill, skipLine, docPath);
}

// Reads or writes, depending on `io`, so both directions share one order of fields. That order is
// the format: a new field needs a version check, and a value for older files when reading.
bool M_Style::Transfer(RecordIo& io, bool skipFill, bool skipLine, const char* docPath) {
    io.Line({fName});
    if (io.Since(kVersionStoredUUID))
        io.Line({fUUID});
    else if (io.IsReading())
        fUUID = fName;

    const ScopedIndent indent(*io.Stream());
    if (!skipFill) {
        io.Line(fDefineFillCol);
        io.Channel(fFillCol);
    }
    if (!skipLine)
        TransferLine(io);

    // The effects follow both the fill and the line values. A failure in the first slot stops
    // before the second is touched.
    if (!skipFill && !(TransferEffect(io, fFillEffect, docPath) && TransferEffect(io, fFillEffect2, docPath)))
        return false;
    return skipLine ? io.Ok() : TransferEffect(io, fLineEffect, docPath);
}

void M_Style::TransferLine(RecordIo& io) {
    io.Line(fDefineLineWidth, fLineWidth);
    io.Line(fDefineLineCol);
    io.Channel(fLineCol);

    if (io.Since(kVersionLineCaps))
        io.Line(fLineCaps);
    else if (io.IsReading())
        fLineCaps = io.Since(kVersionRoundCaps) ? kRoundCaps : kNoCaps;

    const bool oldNames = io.Stream()->Version() <= gVersion9File;
    // Renamed in a local copy, so that saving in the older format leaves the style's own
    // fBrushName as it is.
    QK_String brushName = oldNames ? ChangePrefix(fBrushName, kNewBrushPrefix, kOldBrushPrefix) : fBrushName;
    io.Line({brushName});
    if (io.IsReading())
        fBrushName = oldNames ? ChangePrefix(brushName, kOldBrushPrefix, kNewBrushPrefix) : brushName;

    io.Line(fBrushAlign);
    io.Line(fBrushJitter);
    io.Line(fBrushSpacing);
    io.Line(fBrushRandomize);
    if (io.Since(kVersionBrushTint))
        io.Line(fBrushTint);
    else if (io.IsReading())
        fBrushTint = true;
}
