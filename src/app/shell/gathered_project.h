#pragma once

#include "base/io/qk_path.h"

class VexoDoc;

enum class GatherResult { Complete, MediaLeftOut, Failed };

/// Saves a copy of the document as `file`, with copies of its media in folders beside it.
GatherResult SaveWithMedia(VexoDoc& doc, const QK_Path& file);
/// Makes a folder that holds the document, its media and its bill of materials. A folder that is there already is
/// replaced, but only by a complete project; it may well hold the very media that are being gathered.
GatherResult GatherProject(VexoDoc& doc, const QK_Path& folder);
/// "Story" holds "Story.plix".
QK_Path GatheredDocumentPath(const QK_Path& folder);
/// Lists the files, fonts and brushes of the document at `documentFile` in a text file beside it.
bool WriteBillOfMaterials(const QK_Path& documentFile);
