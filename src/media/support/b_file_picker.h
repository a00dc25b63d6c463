#pragma once

#include "media/support/b_string.h"

/// Puts the working folder back when it goes. The operations return 0 for success.
class BFilePicker {
public:
    BFilePicker() { SaveDir(); }
    BFilePicker(const BFilePicker&) = delete;
    BFilePicker& operator=(const BFilePicker&) = delete;
    virtual ~BFilePicker() { RestoreDir(); }

    int SaveDir();
    int RestoreDir();
    /// Changes to a folder below the application's, even when the text begins with a slash.
    int SetRelativeAppFolder(const char* folder);

private:
    BString fSavedFolder;
};
