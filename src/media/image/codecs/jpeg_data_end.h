#pragma once

// What libjpeg's warnings tell of a file whose data ends early, for our reader and for the picture decoder's check of
// the files that FreeImage reads.

#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

/// Tells from libjpeg's warnings whether a file's picture data ended before its rows. When the file ends, libjpeg warns
/// and hands the decoder an end marker of its own; when the decoder then needs data past a marker, it warns again and
/// makes up the rest of the rows. A file that lacks only its own end marker, as some writers and cut downloads leave
/// it, warns of its end alone, and holds every row.
class JpegDataEnd {
public:
    /// Whether the warning `code` tells that the data ended before the rows.
    bool EndsBeforeRows(int code) {
        if (code == JWRN_JPEG_EOF)
            return ++fFileEnds > 1;
        return code == JWRN_HIT_MARKER;
    }

    /// Whether a progressive file ended between its scans, before every bit of every coefficient came: it holds its
    /// rows, but only as a blur of them. Asked once the decoder has started, before it finishes.
    bool EndedBeforeItsScans(const jpeg_decompress_struct& codec) const {
        if (fFileEnds == 0 || !codec.progressive_mode || !codec.coef_bits)
            return false;
        for (int component = 0; component < codec.num_components; ++component) {
            for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
                if (codec.coef_bits[component][coefficient] != 0)
                    return true;
            }
        }
        return false;
    }

private:
    int fFileEnds = 0;
};
