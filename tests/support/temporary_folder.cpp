/*
 * Points TMPDIR elsewhere until destruction, then restores the old value, keeping an empty one
 * distinct from none.
 */
#include "tests/support/temporary_folder.h"

#include <cstdlib>

TemporaryFolderIn::TemporaryFolderIn(const std::string& path) {
    if (const char* old = getenv("TMPDIR"))
        fOld = old;
    setenv("TMPDIR", path.c_str(), 1);
}

TemporaryFolderIn::~TemporaryFolderIn() {
    if (fOld)
        setenv("TMPDIR", fOld->c_str(), 1);
    else
        unsetenv("TMPDIR");
}
