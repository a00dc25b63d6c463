/*
 * Tells plug-ins the system's release and which file extensions can be read or written, the latter
 * split at the spaces of one string for each media type.
 */
#include "media/plugin/b_media_helper.h"

#include <sys/utsname.h>

#include <cstdio>

#include "media/support/b_string_tokenizer.h"

namespace {

BArrayString Words(const char* text) {
    BArrayString words;
    for (BStringTokenizer tokens(text, " "); tokens.HasMoreTokens();)
        words.Add(tokens.GetNextToken());
    return words;
}

}  // namespace

BString BMediaHelper::GetOSVersion() {
    utsname system{};
    return uname(&system) == 0 ? system.release : "";
}

BArrayString BMediaHelper::ReadExtensions(E_MEDIATYPE type) {
    return Words(type == kVideoMedia ? "avi m4v mov mp4 mpeg mpg qt wmv" : "aac aif aiff au flac m4a mp3 ogg wav");
}

BArrayString BMediaHelper::WriteExtensions(E_MEDIATYPE type) {
    // Each extension here is also in the list for reading; keep it so, or a written file could not
    // be picked for reading again.
    return Words(type == kVideoMedia ? "avi m4v mov mp4 wmv" : "m4a wav");
}

void showDebuggerMessage(const BString& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}
