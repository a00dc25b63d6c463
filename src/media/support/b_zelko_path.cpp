/*
 * Roots paths at one static folder, which starts as QK_AppDir's and which SetAppFolder replaces
 * for roots asked for afterwards.
 */
#include "media/support/b_zelko_path.h"

#include "base/io/app_paths.h"

namespace {

BString& AppFolder() {
    static BString folder = QK_AppDir().Std();
    return folder;
}

}  // namespace

BString BZelkoPath::ZelkoRootPathStr() {
    return BPath(AppFolder().c_str()).GetFullPath();
}

void BZelkoPath::SetAppFolder(const char* folder) {
    AppFolder() = folder;
}

bool BZelkoPath::MakeAppRelative() {
    SetRootPath(ZelkoRootPathStr().c_str());
    return MakeRelative();
}
