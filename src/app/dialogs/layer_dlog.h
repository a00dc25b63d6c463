#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/text/qk_string.h"
#include "gui/widgets/qk_dialog.h"

class GeneralTab;
class ImageTab;
class TextTab;
class LayerTab;
class QK_Button;
class QK_DynamicText;
class QK_LayoutView;
class QK_TabView;
class VexoDoc;
class VexoLayer;

/// Layer Settings: a modeless dialog of the selected layer's settings, in tabs, which follows the document's selection.
/// Apply and OK write what the user changed into every selected layer as one undo step; Cancel writes nothing.
class LayerDlog : public QK_Dialog {
public:
    // The messages of its own controls.
    static constexpr int kApply = 6000;
    static constexpr int kBrushPad = 6001;
    static constexpr int kSceneStylePad = 6002;
    static constexpr int kOutlineOn = 6012;
    static constexpr int kStorySwitch = 6013;
    static constexpr int kApplyDefaultStyle = 6014;
    static constexpr int kFirstBlendMode = 6030;
    static constexpr int kFirstPageEnding = 6040;
    static constexpr int kShadowOn = 6050;
    static constexpr int kShadingOn = 6055;
    static constexpr int kClickAction = 6070;
    static constexpr int kSetSourceImage = 6130;
    static constexpr int kToonOn = 6131;
    static constexpr int kToonEdited = 6132;
    static constexpr int kRevealSourceImage = 6133;
    static constexpr int kSetSourceAudio = 6180;

    LayerDlog(QK_Wnd* owner, VexoDoc* doc, VexoLayer* layer);
    ~LayerDlog() override;

    /// The layer whose settings show; null while nothing is selected.
    VexoLayer* ShownLayer() const { return fLayer; }
    /// Whether the tabs stand for that very layer: the one they were built for, still in the document and held where it
    /// was. Undo makes layers anew, and a new layer may take the place in memory of one that went, so an equal pointer
    /// alone does not say so.
    bool Shows(const VexoLayer* layer) const;
    VexoDoc* Doc() const { return fDoc; }
    bool IsMultiSelection() const { return fMultiSelection; }
    /// Null when the layer has no such tab.
    QK_TabView* Tabs() const { return fTabs; }
    LayerTab* TabLabelled(const char* label) const;
    GeneralTab* General() const { return fGeneral; }
    QK_Button* ApplyButton() const { return fApplyButton; }

    void DoModeless(bool validateOnClose) override;
    void DismissDialog() override;
    void UpdateData(bool save) override;
    bool ValidateData() override;
    void OnEndDialog(int code) override;
    void OnActivateWindow() override;
    void OnDeactivateWindow() override;
    void HandleMessage(QK_Message* message) override;

    /// Asks whether to go on with a text layer whose font is missing. False when the user would rather not.
    bool DoTextLayerFontCheck();
    /// Sends RedrawViews, so that the edit views show a change that the dialog made at once.
    void RedrawEditViews();

private:
    void InitDisplay();
    void RememberShown();
    void AddTabs();
    void AddButtons(QK_LayoutView& root);
    void Load(bool initFocus);
    void Store();
    void Apply();
    /// Every selected layer, the dialog's last, so that the others are compared with it as it was.
    std::vector<VexoLayer*> Targets();
    void PrepareUndo(const std::vector<VexoLayer*>& targets);
    /// What the dialog shows in the document before Apply: the toon effect of a picture, a panel's brush.
    void TakeBackPreviews();
    void FollowSelection(VexoDoc* doc);
    void OnDocumentAttached(const QK_Message& message);
    void OnPlaybackChanged(const QK_Message& message);
    ImageTab* Image() const;
    TextTab* Text() const;

    VexoDoc* fDoc;
    VexoLayer* fLayer;
    /// The shown layer and those that hold it, innermost first, with their UUIDs, as when the tabs were built.
    std::vector<std::pair<const VexoLayer*, QK_String>> fShownChain;
    bool fMultiSelection = false;
    bool fFirstLoad = true;
    bool fRebuilding = false;
    bool fDeactivating = false;

    QK_LayoutView* fRoot = nullptr;
    QK_TabView* fTabs = nullptr;
    QK_DynamicText* fMultiNotice = nullptr;
    QK_Button* fApplyButton = nullptr;
    std::vector<std::unique_ptr<LayerTab>> fTabList;  ///< In the order of the tab view.
    GeneralTab* fGeneral = nullptr;
};
