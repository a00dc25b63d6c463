#include "app/shell/autosave.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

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

/// The number of "Autosave N.plix" or "Autosave N.lock"; 1 for "Autosave.plix" and "Autosave.lock", 0 for others.
int NumberOf(std::string_view name) {
    for (const std::string_view extension : {".plix", ".lock"}) {
        if (!name.ends_with(extension))
            continue;
        const std::string_view stem = name.substr(0, name.size() - extension.size());
        if (stem == "Autosave")
            return 1;
        int number = 0;
        const std::string_view lead = "Autosave ";
        if (stem.starts_with(lead)) {
            const char* end = stem.data() + stem.size();
            const auto [stop, error] = std::from_chars(stem.data() + lead.size(), end, number);
            return error == std::errc() && stop == end && number > 1 ? number : 0;
        }
    }
    return 0;
}

/// A run that ends removes its files; one that crashed leaves them, in any of the numbers that were in use.
int HighestNumberIn(const QK_Path& folder) {
    int highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Std(), error))
        highest = std::max(highest, NumberOf(entry.path().filename().string()));
    return highest;
}

}  // namespace

Autosave::Autosave(const QK_Path& folder, bool takeLeftover) {
    if (!takeLeftover || !ClaimLeftover(folder, 1))
        ClaimFree(folder, !takeLeftover);
}

Autosave::~Autosave() {
    Release();
}

void Autosave::Release() {
    fEnded = true;
    // A copy that is kept keeps its lock file too, as a crash leaves it; the lock itself goes with the process.
    if (fKept || std::exchange(fReleased, true))
        return;
    fFile.DeleteFile();
    if (fLock)
        fLock->RemoveFile();
}

void Autosave::ClaimFree(const QK_Path& folder, bool skipLeftovers) {
    int number = 1;
    // A file is gone at the end of the run that owns it, so a leftover that is not taken must not be owned.
    while (!Claim(NumberedFile(folder, number)) || (skipLeftovers && fFile.FileExists()))
        ++number;
}

bool Autosave::ClaimLeftover(const QK_Path& folder, int number) {
    for (const int highest = HighestNumberIn(folder); number <= highest; ++number) {
        if (NumberedFile(folder, number).FileExists() && Claim(NumberedFile(folder, number)))
            return true;
    }
    return false;
}

bool Autosave::LeaveLeftover() {
    // Its lock is let go and its lock file stays, as a crash leaves them, so that the next start offers it again.
    fLock.reset();
    const QK_Path folder = fFile.Parent();
    // Those after it come next, or they would wait behind it for as long as no run can read it.
    if (ClaimLeftover(folder, NumberOf(fFile.Name().Std()) + 1))
        return true;
    ClaimFree(folder, true);
    return false;
}

bool Autosave::Claim(const QK_Path& file) {
    fFile = file;
    fLock = std::make_unique<FileLock>(LockFileOf(file));
    return !fLock->IsHeldByAnother();
}

void Autosave::Forget() {
    if (!fKept)
        fFile.DeleteFile();
}

void Autosave::KeepForNextRun(bool keep) {
    fKept = keep;
}

bool Autosave::Write(VexoDoc& doc) {
    if (fEnded || IsPaused() || IsTryingOutBones(doc))
        return false;
    QK_FileStream stream;
    stream.SetReportsWriteErrors(false);
    if (stream.OpenReplacement(fFile) != kResultOk)
        return false;
    stream.SetTempFile(true);
    doc.Save(&stream, "Autosave");
    return stream.Commit();
}
