#include "app/shell/autosave.h"

#include "base/io/file_lock.h"
#include "base/io/qk_file_stream.h"
#include "base/result_codes.h"
#include "engine/document/vexo_doc.h"

namespace {

/// Counts from 1.
QK_Path NumberedFile(const QK_Path& folder, int number) {
    const QK_Path first = folder.Child("Autosave.plix");
    return number == 1 ? first : first.AddFileNameSuffix(number, " ");
}

QK_Path LockFileOf(const QK_Path& file) {
    return file.Parent().Child(file.BaseName() + ".lock");
}

/// At frame 0 these tools move bones away from their rest pose for as long as they are in use.
bool IsTryingOutBones(const VexoDoc& doc) {
    return doc.CurFrame() == 0 &&
           (doc.fCurrentToolName == "QK_ManipulateBones" || doc.fCurrentToolName == "QK_BoneStrength");
}

}  // namespace

Autosave::Autosave(const QK_Path& folder, bool takeLeftover) {
    // Lock files stay, so they tell how many numbers have ever been in use.
    for (int number = 1; takeLeftover && LockFileOf(NumberedFile(folder, number)).FileExists(); ++number) {
        if (NumberedFile(folder, number).FileExists() && Claim(NumberedFile(folder, number)))
            return;
    }
    int number = 1;
    // A file is gone at the end of the run that owns it, so a leftover that is not taken must not be owned.
    while (!Claim(NumberedFile(folder, number)) || (!takeLeftover && fFile.FileExists()))
        ++number;
}

Autosave::~Autosave() {
    fFile.DeleteFile();
}

bool Autosave::Claim(const QK_Path& file) {
    fFile = file;
    fLock = std::make_unique<FileLock>(LockFileOf(file));
    return !fLock->IsHeldByAnother();
}

bool Autosave::Write(VexoDoc& doc) {
    if (fPaused || IsTryingOutBones(doc))
        return false;
    QK_FileStream stream;
    stream.SetReportsWriteErrors(false);
    if (stream.OpenReplacement(fFile) != kResultOk)
        return false;
    stream.SetTempFile(true);
    doc.Save(&stream, "Autosave");
    return stream.Commit();
}
