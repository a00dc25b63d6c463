#pragma once

#include "base/io/qk_path.h"
#include "engine/engine_host.h"

/// The host of a program without a user interface that still finds the support files, such as the word balloons
/// and the figures, in one folder.
class SupportFolderHost : public EngineHost {
public:
    explicit SupportFolderHost(const QK_Path& folder) : fFolder(folder) {}

    QK_String SupportFolder(const char* subfolder) override { return subfolder ? fFolder.Child(subfolder) : fFolder; }

private:
    QK_Path fFolder;
};
