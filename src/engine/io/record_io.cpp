#include "engine/io/record_io.h"

#include "engine/anim/anim_channel.h"

void RecordIo::Values(Fields fields, ReadSite site) {
    for (const FieldRef& field : fields) {
        if (fReading) {
            fOk = fOk && (field.Read(fStream) || FailRead(fStream, site));
            continue;
        }
        if (fAfterValue)
            fStream->Space();
        field.Write(fStream);
        fAfterValue = true;
    }
}

void RecordIo::Line(Fields fields, ReadSite site) {
    BeginLine();
    Values(fields, site);
    EndLine();
}

void RecordIo::Channel(AnimChannel& channel) {
    if (fReading)
        fOk = fOk && channel.Load(fStream);
    else
        channel.Save(fStream);
    fAfterValue = false;
}
