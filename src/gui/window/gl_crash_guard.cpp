#include "gui/window/gl_crash_guard.h"

#include <memory>
#include <string>
#include <tuple>

#include "base/io/file_lock.h"
#include "base/io/file_replacement.h"
#include "gui/window/qk_app.h"
#include "portable/pico/pico_thread.h"

namespace {

QK_Path MarkerPath() {
    return QK_App::gApp->PrefsDir().Child("QK_OpenGLInitTest");
}

/// Held by the copy of the program that is making its context, from Set to Clear. The process id in the marker does
/// not tell that copy: once it has ended, the id may be another program's.
QK_Path ClaimPath() {
    return QK_App::gApp->PrefsDir().Child("QK_OpenGLInitTest.lock");
}

/// This process's claim, while it makes its context.
std::unique_ptr<FileLock> gClaim;

/// Another copy of the program that is making its context now.
bool IsAnotherCopyMakingItsContext() {
    if (gClaim)
        return false;
    FileLock probe(ClaimPath().Buffer());
    if (probe.IsHeldByAnother())
        return true;
    probe.RemoveFile();  // no copy holds it: nothing is left for it
    return false;
}

}  // namespace

bool GLCrashGuard::IsSet() {
    return MarkerPath().FileExists() && !IsAnotherCopyMakingItsContext();
}

void GLCrashGuard::Set() {
    // OpenGL is worth trying unguarded too: beside another copy's marker, which still guards that copy, and when the
    // marker cannot be written.
    if (gClaim || IsAnotherCopyMakingItsContext())
        return;
    gClaim = std::make_unique<FileLock>(ClaimPath().Buffer());
    if (gClaim->IsHeldByAnother()) {
        gClaim.reset();  // that copy began just now
        return;
    }
    // The id is for older versions, which take the marker of a process that runs for another copy's.
    std::ignore = ReplaceFileContents(MarkerPath(), std::to_string(pico_process_id()));
}

void GLCrashGuard::Clear() {
    if (IsSet())
        MarkerPath().DeleteFile();
    // Only once the marker is gone, so that no copy finds it unclaimed.
    if (gClaim) {
        gClaim->RemoveFile();
        gClaim.reset();
    }
}
