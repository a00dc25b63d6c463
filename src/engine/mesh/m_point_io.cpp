// The text of points and of groups of points.

#include "base/io/qk_io_stream.h"
#include "engine/io/record_io.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_point_group.h"
#include "engine/mesh/mesh_format.h"

// Reading and writing both run through here, so the order of the calls is the layout of the record
// and can't change without breaking saved ones.
bool M_Point::Transfer(RecordIo& io) {
    io.Channel(fAnimPos);
    if (io.Holds(kVersionKeyedPointWidth)) {
        io.Channel(fWidth);
    } else {
        float width = 1;
        io.Line(width);
        // A record without a keyed width holds one plain number, which becomes the value at frame
        // 0.
        fWidth.SetValue(0, width);
    }
    io.Line(fParent);
    io.Line(fSelected);
    // Disk files don't carry the hidden flag, so a point read from one keeps the value it had.
    if (!io.IsDiskFile())
        io.Line(fHidden);
    if (io.Since(kVersionPointColors)) {
        io.Line(fColored);
        io.Channel(fColor);
        io.Channel(fColorStrength);
    }
    return io.Ok();
}

bool M_Point::Load(QK_IoStream* stream, int curveBase) {
    RecordIo io = RecordIo::Reading(stream);
    int count = 0;
    if (!Transfer(io) || !stream->ReadCount(&count))
        return false;
    // The current position isn't in the record, so it starts from the keyed one at frame 0.
    fPos = fAnimPos.GetValue(0);
    fMemberships.clear();
    for (int i = 0; i < count; ++i) {
        CurveMembership membership;
        if (!stream->ReadAll(&membership.curveID, &membership.position))
            return false;
        // Only the curve ID is shifted, because the position counts within its curve: with a base
        // of 3, the pair 1 2 becomes 4 2.
        fMemberships.push_back({RebasedID(membership.curveID, curveBase), membership.position});
    }
    return true;
}

void M_Point::Save(QK_IoStream* stream) {
    RecordIo io = RecordIo::Writing(stream);
    Transfer(io);
    // The count goes ahead of the pairs because `Load` reads it to know how many follow.
    stream->WriteIndentedLine(GetNumCurves());
    stream->Indent();
    stream->Tab();
    for (const auto& [curveID, position] : fMemberships) {
        stream->WriteSpaced(curveID, position);
        stream->Space();
    }
    stream->Newline();
}

bool M_PointGroup::Load(QK_IoStream* stream, int pointBase) {
    // Clearing first lets a group be loaded again without keeping old IDs. A failure part-way
    // leaves the IDs read so far.
    fName = "";
    fPointIDs.clear();
    int count = 0;
    if (!stream->ReadQuoteString(&fName) || !stream->ReadCount(&count))
        return false;
    for (int i = 0; i < count; ++i) {
        int pointID = 0;
        if (!stream->Read(&pointID))
            return false;
        fPointIDs.push_back(RebasedID(pointID, pointBase));
    }
    return true;
}

void M_PointGroup::Save(QK_IoStream* stream) const {
    stream->Indent();
    stream->WriteQuoteString(fName);
    stream->Space();
    stream->Write(GetNumPoints());
    stream->Newline();
    stream->Indent();
    stream->Tab();
    for (const int pointID : fPointIDs) {
        stream->Write(pointID);
        stream->Space();
    }
    stream->Newline();
}
