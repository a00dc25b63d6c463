/*
 * Turns style folders into menu items, and the checked item back into a folder. The item's number
 * tells the group and its label the folder's name, so both have to stay as AddStyles sets them.
 * ExportFolderFor stands apart from the menu and names the folder for the output.
 */
#include "app/dialogs/export_style_menu.h"

#include "app/support_folders.h"
#include "base/io/qk_file_lister.h"
#include "engine/document/vexo_doc.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"

namespace {

constexpr int kNoStyle = 6500;
// Built-in styles have the 500 numbers from 6501 to 7000; from 7001 on, a number is read as a user
// style.
constexpr int kFirstBuiltInStyle = 6501;
constexpr int kFirstUserStyle = 7001;

void AddStyles(QK_Menu* menu, const QK_Path& folder, int firstMessage) {
    if (folder.IsEmpty())
        return;
    int message = firstMessage;
    const QK_FileLister lister(folder);
    for (const QK_String& name : lister.Names()) {
        if (!QK_Path(folder).Child(name).DirExists())
            continue;
        // The divider waits for the first folder found, so a group without styles adds none.
        if (message == firstMessage)
            menu->AddDivider();
        menu->AddItem(name, 0, message++);
    }
}

}  // namespace

QK_Menu* MakeExportStyleMenu(const char* noneLabel) {
    auto* menu = new QK_Menu("StyleSheet");
    menu->AddItem(noneLabel, 0, kNoStyle);
    AddStyles(menu, BuiltInSupportFolder(kHTMLStylesFolder), kFirstBuiltInStyle);
    AddStyles(menu, UserSupportFolder(kHTMLStylesFolder), kFirstUserStyle);
    return menu;
}

void CheckFirstExportStyle(QK_PopupMenu* popup) {
    QK_Menu* menu = popup->Menu();
    // Old checks go first, because CheckedExportStyleFolder reads only the first checked item.
    menu->UncheckAll();
    menu->SetChecked(menu->ContainsItem(kFirstBuiltInStyle) ? kFirstBuiltInStyle : kNoStyle, true);
    popup->Redraw();
}

QK_Path CheckedExportStyleFolder(const QK_PopupMenu* popup) {
    const QK_Menu* menu = popup->Menu();
    const int message = menu->FirstCheckedMsg();
    if (message < kFirstBuiltInStyle)
        return {};
    QK_Path folder =
        message < kFirstUserStyle ? BuiltInSupportFolder(kHTMLStylesFolder) : UserSupportFolder(kHTMLStylesFolder);
    if (folder.IsEmpty())
        return {};
    // Item 7002, for example, leads to the user's folder and there to the child named by its
    // label.
    folder.Append(menu->ItemLabel(message));
    return folder.DirExists() ? folder : QK_Path();
}

QK_Path ExportFolderFor(const QK_Path& chosen, const VexoDoc& doc) {
    // The export empties this folder first, so a name that leads to the chosen folder or above it must not be used.
    QK_String name = QK_String(doc.Name()).LeftToLast('.');
    // "Intro.v2.x" gives "Intro.v2", while "..." is cut to "..", the parent of the chosen folder,
    // and so becomes "Untitled".
    if (name.IsEmpty() || name == "." || name == "..")
        name = "Untitled";
    return chosen.Child(name);
}
