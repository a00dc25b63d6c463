#pragma once

class QK_Dialog;
class QK_LayoutView;
class QK_Message;

/// One page of the preferences: it builds its controls, fills them from the settings and writes them back.
class PrefsTab {
public:
    virtual ~PrefsTab() = default;

    /// The page, owned by the tab view once it is added.
    QK_LayoutView* Page() const { return fPage; }

    virtual void Load() = 0;
    virtual void Store() {}
    /// True when the message was the page's.
    virtual bool Handle(QK_Message& /*message*/) { return false; }

protected:
    explicit PrefsTab(QK_Dialog& dialog);

    QK_Dialog& fDialog;
    QK_LayoutView* fPage;
};
