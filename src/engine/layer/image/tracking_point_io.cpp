/*
 * Stores a tracking point in two forms: a record line followed by the position channel, which can
 * be read back here, and a document object with named values. The lost flag, the velocity and the
 * match error are in neither.
 */
#include "engine/io/record_io.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/image/tracking_point.h"

// Both forms hold the compare radius twice. The second is the one that counts.

void TrackingPoint::Transfer(RecordIo& io) {
    // Reading and writing both run through this list, so its order is the record's format: a field
    // moved or inserted here shifts the meaning of those after it in records already saved.
    io.Line({fName, fCompareRadius, fSearchRadius, fLastFrame, fSelected, fCompareRadius, fTracking, fLastTrackedFrame,
             fStartFrame, fLastUpdateFrame, fStartPoint, fCurrentPoint, fLastPoint});
    io.Channel(fAnimPos);
}

bool TrackingPoint::Load(QK_IoStream* stream) {
    RecordIo io = RecordIo::Reading(stream);
    Transfer(io);
    return io.Ok();
}

void TrackingPoint::Save(QK_IoStream* stream) {
    RecordIo io = RecordIo::Writing(stream);
    Transfer(io);
}

void TrackingPoint::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("TrackingPoint");
    writer.Write("name", Name());
    writer.Write("compare_radius", fCompareRadius);
    writer.Write("search_radius", fSearchRadius);
    writer.Write("last_frame", fLastFrame);
    writer.Write("selected", fSelected);
    writer.Write("compare_radius", fCompareRadius);
    writer.Write("is_tracking", fTracking);
    writer.Write("last_tracked_frame", fLastTrackedFrame);
    writer.Write("start_frame", fStartFrame);
    writer.Write("last_update_frame", fLastUpdateFrame);
    writer.Write("start_point", fStartPoint);
    writer.Write("current_point", fCurrentPoint);
    writer.Write("last_point", fLastPoint);
    writer.WriteKey("point");
    fAnimPos.Save(writer);
    writer.EndObject();
}
