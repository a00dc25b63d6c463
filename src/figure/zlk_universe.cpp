/*
 * Stores the folder at creation and leaves the check to BigBang, which looks afresh at each call
 * and can withdraw fBegun.
 */
#include "figure/zlk_universe.h"

#include "figure/figure_file_names.h"
#include "figure/zlk_status.h"

std::unique_ptr<ZlkUniverse> ZlkUniverse::Create(const char* folder, int /*instancing*/) {
    return std::unique_ptr<ZlkUniverse>(new ZlkUniverse(folder));
}

int ZlkUniverse::BigBang() {
    fBegun = fFolder.DirExists() && fFolder.Child(kFigureFolderMarker).FileExists();
    return fBegun ? kZlkOk : kZlkNoFigureFolder;
}
