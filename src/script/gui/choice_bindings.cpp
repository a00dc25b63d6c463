#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_dialog.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_text_list.h"
#include "script/gui/gui_families.h"

namespace {

template <auto kAdd>
void AddMenuItem(QK_Menu& self, const char* label, int shortcut, int message) {
    (self.*kAdd)(label, char(shortcut), message, 0, nullptr);
}

void BindMenu(LuaModule& gui) {
    LuaDeclareBase(gui.State(), LuaTypeName<QK_Layer>());
    LuaClass<QK_Menu, QK_Layer>(gui, "QK_Menu")
        .Method("AddItem", AddMenuItem<&QK_Menu::AddItem>)
        .Method("AddItemAlphabetically", AddMenuItem<&QK_Menu::AddItemAlphabetically>)
        .Method("CountItems", &QK_Menu::CountItems)
        .Method("RemoveAllItems", &QK_Menu::RemoveAllItems)
        .Method("SetEnabled", &QK_Menu::SetEnabled)
        .Method("IsEnabled", &QK_Menu::IsEnabled)
        .Method("SetChecked", Pick<void(int, bool)>(&QK_Menu::SetChecked))
        .Method({"SetCheckedLabel", "SetChecked"}, Pick<void(const char*, bool)>(&QK_Menu::SetChecked))
        .Method("IsChecked", &QK_Menu::IsChecked)
        .Method("ItemLabel", &QK_Menu::ItemLabel)
        .Method("UncheckAll", &QK_Menu::UncheckAll)
        .Method("FirstChecked", &QK_Menu::FirstChecked)
        .Method("FirstCheckedMsg", &QK_Menu::FirstCheckedMsg)
        .Method("FirstCheckedLabel", &QK_Menu::FirstCheckedLabel);
}

}  // namespace

void BindChoices(LuaModule& gui) {
    BindMenu(gui);
    LuaClass<QK_PopupMenu, QK_BaseWidget>(gui, "QK_PopupMenu")
        .Method("SetMenu", &QK_PopupMenu::SetMenu)
        .Method("Menu", &QK_PopupMenu::Menu);
    LuaClass<QK_PopupDialog, QK_BaseWidget>(gui, "QK_PopupDialog")
        .Method("SetDialog", [](QK_PopupDialog& self, LuaGiven<QK_Dialog> dialog) { self.SetDialog(dialog); })
        .Method("Dialog", &QK_PopupDialog::Dialog);
    LuaClass<QK_TextList, QK_BaseWidget>(gui, "QK_TextList")
        .Method("CountItems", &QK_TextList::CountItems)
        .Method("GetItem", &QK_TextList::GetItem)
        .Method("AddItem", &QK_TextList::AddItem, {true})
        .Method("AddItemAlphabetically", &QK_TextList::AddItemAlphabetically, {true})
        .Method("RemoveItem", &QK_TextList::RemoveItem, {true})
        .Method("SetItemLabel", &QK_TextList::SetItemLabel)
        // A number is looked for as a text too.
        .Method("SetSelItem", Pick<bool(const char*, bool)>(&QK_TextList::SetSelItem), {true})
        .Method("SelItem", &QK_TextList::SelItem)
        .Method("SelItemLabel", &QK_TextList::SelItemLabel);
}
