#pragma once

#include "base/io/qk_path.h"

/// The choices of an HTML5 export.
struct ExportHTMLOptions {
    QK_Path fStyleSheetPath;  ///< The folder of a style; empty for none.
    bool fExportScenesIndividually = true;
    bool fScaleImages = true;
    bool fExportSceneList = true;
    bool fFullScreen = false;
    bool fExportForPortal = false;
    bool fIBooksWidget = false;
    QK_Path fExportFolder;
};

/// The choices of an e-book widget export. Of the flags, only the two about scenes count.
struct ExportIBooksOptions : ExportHTMLOptions {};
