#pragma once

class QK_Path;

// The folder of the user's own brushes, balloons, styles and templates.

bool HasUsableContentFolder();
/// Forgets the present folder, and asks whether to make one.
void OfferContentFolder();
/// The answer goes to the application, as Msg::ChooseContentFolder.
void ShowContentFolderChooser();
/// Makes the content folder inside `chosen`, or asks for another place when that cannot be written to.
void UseAsContentFolder(const QK_Path& chosen);
/// The same without the check. A folder that has the application's name is itself the content folder.
void CopySupportFoldersToUserFolder(const QK_Path& chosen);
