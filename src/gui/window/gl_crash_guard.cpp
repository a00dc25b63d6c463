#include "gui/window/gl_crash_guard.h"

#include <charconv>
#include <string>
#include <tuple>

#include "base/io/file_replacement.h"
#include "gui/window/qk_app.h"
#include "portable/pico/pico_thread.h"

namespace {

QK_Path MarkerPath() {
    return QK_App::gApp->PrefsDir().Child("QK_OpenGLInitTest");
}

/// The process that wrote the marker; 0 for an empty marker, as older versions leave, or one that cannot be read.
int MarkerOwner() {
    std::string contents;
    int owner = 0;
    if (ReadFileContents(MarkerPath(), &contents))
        std::from_chars(contents.data(), contents.data() + contents.size(), owner);
    return owner;
}

/// Another copy of the program that is making its context now.
bool IsOtherCopysMarker(int owner) {
    return owner != pico_process_id() && pico_process_exists(owner);
}

}  // namespace

bool GLCrashGuard::IsSet() {
    return MarkerPath().FileExists() && !IsOtherCopysMarker(MarkerOwner());
}

void GLCrashGuard::Set() {
    // OpenGL is worth trying unguarded too: beside another copy's marker, which still guards that copy, and when the
    // marker cannot be written.
    if (!IsOtherCopysMarker(MarkerOwner()))
        std::ignore = ReplaceFileContents(MarkerPath(), std::to_string(pico_process_id()));
}

void GLCrashGuard::Clear() {
    if (IsSet())
        MarkerPath().DeleteFile();
}
