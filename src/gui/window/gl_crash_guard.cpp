#include "gui/window/gl_crash_guard.h"

#include <tuple>

#include "base/io/file_replacement.h"
#include "gui/window/qk_app.h"

namespace {

QK_Path MarkerPath() {
    return QK_App::gApp->PrefsDir().Child("QK_OpenGLInitTest");
}

}  // namespace

bool GLCrashGuard::IsSet() {
    return MarkerPath().FileExists();
}

void GLCrashGuard::Set() {
    std::ignore = ReplaceFileContents(MarkerPath(), "");  // OpenGL is worth trying unguarded too.
}

void GLCrashGuard::Clear() {
    if (IsSet())
        MarkerPath().DeleteFile();
}
