#pragma once

#include <cstdio>

#include "base/io/qk_path.h"
#include "media/plugin/b_media_stream.h"
#include "media/qk_media_base_io.h"

/// Writes the first sound track of a file, as a media plug-in reads it, into a file of raw interleaved samples.
class QK_MP_AudioExtractor : public QK_MediaBaseIO {
public:
    QK_MP_AudioExtractor(const char* source, const char* destination) : fSource(source), fDestination(destination) {}

    /// True also when the sound ends earlier than the plug-in promised.
    bool Extract();

    /// Of the samples written. The frames are capped as those of all sounds are.
    const BMediaAudioStreamInfo& Format() const { return fFormat; }
    /// The plug-in promised more frames than a sound may have, and only the first of them were written.
    bool IsCut() const { return fCut; }

private:
    bool CopySamples(BMediaFile& source, std::FILE* destination) const;

    QK_Path fSource;
    QK_Path fDestination;
    BMediaAudioStreamInfo fFormat;
    bool fCut = false;
};
