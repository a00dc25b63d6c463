#pragma once

#include <memory>

#include "base/util/qk_error.h"

class VexoDoc;

// What the publishing job asks the program to write into its folder.

/// The HTML5 export for the portal: full screen, scenes one by one, with their list. Null, or why it failed.
std::unique_ptr<QK_Error> ExportForPortal(VexoDoc& doc, const char* folder);
/// A JPEG of the frame, 1200 pixels wide and as high as the story's proportions make it. A story so narrow that this
/// would be higher than a JPEG can be keeps its proportions at that height; one so wide that it would be less than a
/// pixel high is one pixel high.
void WritePortalThumbnail(VexoDoc& doc, const char* path, int frame);
