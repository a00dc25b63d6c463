#pragma once

#include "app/dialogs/layer/layer_tab.h"
#include "engine/insert_text_params.h"

class TextLayer;
class TextOptionsView;

/// The Text tab: every setting of a text layer and of its word balloon, in the shared text options view, which edits
/// the application's insert-text settings. The dialog moves the layer's own settings in and out of those.
class TextTab : public LayerTab {
public:
    explicit TextTab(LayerDlog& dialog);

    const char* Label() const override { return "/Dialogs/LayerSettings/Text=Text"; }
    void Fill() override;

    TextOptionsView* View() const { return fView; }
    /// The preview on the artboard.
    void EnablePreview(bool on);
    void ResetFocus();

    /// Takes into `target` the members in which `edited` differs from `shown`, or with `copyAll` all but the text.
    /// True when it took any.
    static bool MergeTextParams(InsertTextParams& target, const InsertTextParams& edited, const InsertTextParams& shown,
                                bool copyAll);

private:
    void AddControls(QK_LayoutView& page) override;
    int AfterStore() override;
    const char* CopyAllLabel() const override;

    TextLayer* fText;  ///< The dialog's shown layer: the tab acts only while the dialog Shows() it.
    TextOptionsView* fView = nullptr;
    InsertTextParams fShown;  ///< The layer's settings as the view was filled with them.
    bool fFilled = false;     ///< Whether the view was filled from the layer yet.
};
