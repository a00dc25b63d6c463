/*
 * Walks the added folders in order through one lister at a time: the first is listed in Add, the
 * others when reached.
 */
#include "base/io/qk_dir_lister.h"

#include <memory>

void QK_DirLister::Add(const char* folder) {
    if (!folder)
        return;
    fFolders.emplace_back(folder);
    if (!fLister)
        fLister.emplace(folder, true);
}

void QK_DirLister::Add(QK_Path* folder) {
    if (const std::unique_ptr<QK_Path> owned{folder})
        Add(owned->Buffer());
}

const QK_Path* QK_DirLister::GetNextFilePath() {
    while (fLister) {
        if (const char* name = fLister->GetNextFile()) {
            fPath = fLister->Folder().Child(name);
            return &fPath;
        }
        // The index stays on the last folder, so one added later is still reached.
        if (fCurrent + 1 == fFolders.size())
            break;
        fLister.emplace(fFolders[++fCurrent], true);
    }
    return nullptr;
}
