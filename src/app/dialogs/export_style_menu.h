#pragma once

#include "base/io/qk_path.h"

class QK_Menu;
class QK_PopupMenu;
class VexoDoc;

// The style sheet choice of the HTML5 and e-book export dialogs. A style is a folder of "HTML Export Styles", of the
// program's or of the user's; items 6501 on are the program's, 7001 on the user's.

/// "None", then each group of styles after a divider.
QK_Menu* MakeExportStyleMenu(const char* noneLabel);
/// The first of the program's styles, or "None" when there is none.
void CheckFirstExportStyle(QK_PopupMenu* popup);
/// Empty for "None", and for a style whose folder has gone since the menu was made.
QK_Path CheckedExportStyleFolder(const QK_PopupMenu* popup);

/// The folder that the export empties and fills: `chosen` and the document's name without its extension, or
/// "Untitled" when that leaves no usable name.
QK_Path ExportFolderFor(const QK_Path& chosen, const VexoDoc& doc);
