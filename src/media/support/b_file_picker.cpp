#include "media/support/b_file_picker.h"

#include <unistd.h>

#include <climits>

#include "media/support/b_zelko_path.h"

int BFilePicker::SaveDir() {
    char folder[PATH_MAX];
    fSavedFolder = getcwd(folder, sizeof folder);
    return 0;
}

int BFilePicker::RestoreDir() {
    return chdir(fSavedFolder.c_str());
}

int BFilePicker::SetRelativeAppFolder(const char* folder) {
    BZelkoPath path;
    path.AppendPath(folder);
    return chdir(path.GetFullPath());
}
