#pragma once

#include <vector>

#include "app/dialogs/prefs/prefs_tab.h"
#include "base/text/qk_string.h"

class QK_CheckBox;
class QK_DynamicText;
class QK_PopupMenu;

/// Options: how the program draws, imports and saves, which document it opens first, and where the 3D-figure
/// application is.
class PrefsOptionsTab : public PrefsTab {
public:
    explicit PrefsOptionsTab(QK_Dialog& dialog);

    void Load() override;
    void Store() override;
    bool Handle(QK_Message& message) override;

private:
    /// One check box and the setting that it shows.
    struct Switch {
        QK_CheckBox* fBox;
        bool (*fRead)();
        void (*fWrite)(bool);
    };

    void LayOutSwitches();
    QK_PopupMenu* AddMenu(const char* label, const char* title, const std::vector<std::pair<int, const char*>>& items);
    void CheckStartupFile();
    void CheckThumbnailSize();
    QK_String ChosenStartupFile() const;
    void OtherStartupFile(const QK_Message& message);
    void LocateFigureApp(const QK_Message& message);

    std::vector<Switch> fSwitches;
    QK_PopupMenu* fStartupMenu = nullptr;
    QK_PopupMenu* fThumbnailMenu = nullptr;
    QK_DynamicText* fZelkoLocation = nullptr;
    QK_String fStartupPath;
};
