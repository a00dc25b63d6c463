#pragma once

// Included by window.cpp alone; a translation unit of its own would compile Qt's headers once more.

#include <QMenu>
#include <QMenuBar>

#include "platform/native_menu.h"
#include "platform/qt/qt_support.h"
#include "platform/shortcut_label.h"

/// The menu bar along the top of a window.
class MenuBar : public QMenuBar {
public:
    MenuBar(QWidget* frame, const std::vector<NativeMenuItem>& menus, NativeMenuClient* client)
        : QMenuBar(frame), fClient(client) {
        setNativeMenuBar(false);
        for (const NativeMenuItem& item : menus) {
            QMenu* menu = addMenu(LabelOf(item));
            connect(menu, &QMenu::aboutToShow, this, [this] { Tell(&NativeMenuClient::MenuWillOpen); });
            connect(menu, &QMenu::aboutToHide, this, [this] { Tell(&NativeMenuClient::MenuDidClose); });
            Fill(menu, item.items);
        }
    }

    /// The client hears no more, and the bar goes when Qt has finished with it.
    void Retire() {
        fClient = nullptr;
        hide();
        deleteLater();
    }

private:
    static QString LabelOf(const NativeMenuItem& item) {
        const QString label = ToQt(item.label).replace('&', "&&");
        if (item.key == 0)
            return label;
        return label + '\t' + ToQt(ShortcutLabel(static_cast<signed char>(item.key), item.modifiers));
    }

    void Tell(void (NativeMenuClient::*news)()) {
        if (fClient)
            (fClient->*news)();
    }

    void Fill(QMenu* menu, const std::vector<NativeMenuItem>& items) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowStates(*menu); });
        for (const NativeMenuItem& item : items) {
            if (item.isSubmenu)
                Fill(menu->addMenu(LabelOf(item)), item.items);
            else if (item.label.empty())
                menu->addSeparator();
            else
                AddCommand(*menu, item);
        }
    }

    void AddCommand(QMenu& menu, const NativeMenuItem& item) {
        QAction* action = menu.addAction(LabelOf(item));
        action->setData(item.code);
        const auto choose = [this, code = item.code] {
            if (fClient)
                fClient->CommandChosen(code);
        };
        // Queued, as the command may replace the menu that Qt is still working on.
        connect(action, &QAction::triggered, this, choose, Qt::QueuedConnection);
    }

    void ShowStates(const QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (!fClient || !action->data().isValid())
                continue;
            const NativeMenuState state = fClient->StateOfCommand(action->data().toInt());
            action->setEnabled(state.enabled);
            action->setCheckable(state.checked);
            action->setChecked(state.checked);
            action->setVisible(state.visible);
        }
    }

    NativeMenuClient* fClient;
};
