#pragma once

#include "app/dialogs/prefs/prefs_tab.h"

class QK_CheckBox;

/// Web Uploads: how videos go to the video service.
class PrefsWebTab : public PrefsTab {
public:
    explicit PrefsWebTab(QK_Dialog& dialog);

    void Load() override;
    void Store() override;

private:
    QK_CheckBox* fPrivateUploads = nullptr;
};
