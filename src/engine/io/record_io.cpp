/*
 * Lays out whole lines and channel blocks, in either direction.
 */
#include "engine/io/record_io.h"

#include "engine/anim/anim_channel.h"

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
    // The next value gets no space before it.
    fAfterValue = false;
}
