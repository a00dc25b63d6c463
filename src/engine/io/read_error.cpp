/*
 * Composes a failed read's message from the stream's current line and the code's place.
 */
#include "engine/io/read_error.h"

#include <cstring>

#include "base/io/qk_io_stream.h"

bool FailRead(QK_IoStream* stream, ReadSite site) {
    if (stream->HasError())
        return false;
    // Only the part after the last slash is named: "engine/io/a.cpp" gives "a.cpp".
    const char* slash = std::strrchr(site.fFile, '/');
    stream->SetErrorMessage(QK_String::StringWithFormat("Read error at line %d. In code file %s, line %d.",
                                                        stream->CurrentLine(), slash ? slash + 1 : site.fFile,
                                                        site.fLine));
    return false;
}
