// References to other files.

#include "base/io/file_replacement.h"
#include "base/io/qk_io_stream.h"
#include "base/io/qk_path.h"
#include "base/io/travelled_path.h"

namespace {

/// Documents also come from systems whose absolute paths begin with a drive letter.
bool IsAbsoluteAnywhere(const QK_Path& path) {
    return !path.IsRelativePath() || path.GetAt(1) == ':';
}

/// The folder of a file with its closing separator; empty for a bare name.
QK_String FolderPrefix(const QK_String& file) {
    return file.Left(file.ReverseFind(QK_Path::separator) + 1);
}

}  // namespace

void QK_IoStream::WritePath(const char* path) {
    QK_Path written = path;
    if (IsDiskFile()) {
        QK_String folder = FolderPrefix(Pathname());
        if (!written.BeginsWith(folder)) {
            // One of them may reach a folder by a step back from another, as a relative link or a typed path does.
            const QK_Path plain = WithoutStepsBack(written.Buffer()).c_str();
            const QK_String plainFolder = FolderPrefix(QK_String(WithoutStepsBack(Pathname()).c_str()));
            if (plain.BeginsWith(plainFolder)) {
                written = plain;
                folder = plainFolder;
            }
        }
        const QK_Path relative = written.Right(written.Length() - folder.Length());
        if (written.BeginsWith(folder) && !IsAbsoluteAnywhere(relative))
            written = relative;
        written.GoUnixStyle();
    }
    WriteQuoteString(written);
}

bool QK_IoStream::ReadPath(QK_String* path, bool) {
    QK_Path found;
    if (!ReadQuoteString(&found))
        return false;

    if (!found.IsEmpty()) {
        const QK_String written = found;
        const QK_String folder = FolderPrefix(Pathname());
        if (!IsAbsoluteAnywhere(found))
            found = folder + found;
        found.GoNative();
        found = found.OriginalFile();
        // A layer of a layered picture is there when its picture is.
        if (IsDiskFile() && !found.ItemExists() && !QK_Path(WithoutLayerMark(found.View())).ItemExists()) {
            // Also a path of the machine the document was made on, where the file travelled with it.
            const QK_Path beside = folder + found.Name();
            if (beside.FileExists())
                found = beside;
            else if (const QK_Path travelled = FindTravelledFile(folder, written.View()); !travelled.IsEmpty())
                found = travelled;
        }
    }
    *path = found;
    return true;
}

QK_SecureAccess* QK_IoStream::ReadSecurityInfo(bool, const char*) {
    TakeQuoted(kMaxQuoteLength);
    return nullptr;
}

QK_SecureAccess* QK_IoStream::WriteSecurityInfo(QK_SecureAccess* access, QK_Path*, bool, const char*) {
    WriteQuoteString("");
    return access;
}
