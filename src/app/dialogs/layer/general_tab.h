#pragma once

#include <memory>
#include <optional>
#include <set>

#include "app/dialogs/layer/layer_tab.h"
#include "app/dialogs/layer/style_brush.h"
#include "base/text/qk_string.h"

class BrushPad;
class QK_Button;
class QK_ColorSwatch;
class QK_PopupMenu;
class SceneStyle;
class SceneStyleBrushPad;

/// The General tab: the name, motion assist, compositing and outline of any layer, and the settings that a page, a
/// panel or a floater has as part of a story (general_tab_page.cpp, general_tab_panel.cpp).
class GeneralTab : public LayerTab {
public:
    explicit GeneralTab(LayerDlog& dialog);
    ~GeneralTab() override;

    const char* Label() const override { return "/Dialogs/LayerSettings/General=General"; }
    void Fill() override;
    bool Validate() override;
    bool HandleControl(int code, QK_Message& message) override;

    /// The layer was renamed elsewhere.
    void ShowName(const char* name);
    bool NameDiffersFrom(const char* name);
    QK_TextControl* NameField() const { return fName; }
    /// Set by the HTML Export tab of a page, which shows it.
    void SetPageEndingMenu(QK_PopupMenu* menu);
    /// Gives the panel's shape back the brush that it had before the dialog showed another on it: the page's, or one
    /// chosen with the brush pad. Returns the brush that it showed, or nothing when the dialog had changed none.
    std::optional<StyleBrush> TakeBackBrush();
    /// Shows a brush on the panel's shape at once. Unless `stored`, TakeBackBrush can take it back.
    void PutPanelBrush(const StyleBrush& brush, bool stored);
    /// The panels that the panel section may write into, beyond the selected layers, for the undo step.
    std::vector<VexoLayer*> PanelsWritten(const std::vector<VexoLayer*>& targets) const;

    // Controls, for tests; null where the layer has none.
    QK_TextControl* OpacityField() const { return fOpacity; }
    QK_TextControl* BlurField() const { return fBlur; }
    QK_TextControl* OutlineWidthField() const { return fOutlineWidth; }
    QK_TextControl* PageDurationField() const { return fPageDuration; }
    QK_CheckBox* PageAutomaticBox() const { return fPageAutomatic; }
    QK_TextControl* StyleStrokeWidthField() const { return fStyleStrokeWidth; }
    QK_TextControl* PanelStrokeWidthField() const { return fPanelStrokeWidth; }
    QK_CheckBox* IgnoreAutoCameraBox() const { return fIgnoreAutoCamera; }
    QK_CheckBox* InheritStyleBox() const { return fInheritStyle; }
    QK_CheckBox* CopyAllBox() const { return fCopyAll; }

private:
    void AddControls(QK_LayoutView& page) override;
    int AfterStore() override;
    const char* CopyAllLabel() const override;
    bool CopyAllBelow() const override { return true; }

    // Common controls (general_tab.cpp)
    void AddNameRow(QK_LayoutView& page);
    void AddCompositing(QK_LayoutView& row);
    void AddOutline(QK_LayoutView& row);
    void AddStyleRows(QK_LayoutView& row, QK_CheckBox*& fill, QK_ColorSwatch*& fillColor, QK_CheckBox*& stroke,
                      QK_ColorSwatch*& strokeColor, QK_TextControl*& width);
    void BindCommon();
    void BindOutline();
    void FillOutline();
    void EnableOutline();

    // A page (general_tab_page.cpp)
    void AddScene(QK_LayoutView& row);
    void AddDefaultPanelStyle(QK_LayoutView& page);
    void BindPage();
    void FillPage();
    void EnablePage();
    /// Changes a page's stored default style.
    void EditPageStyle(VexoLayer& page, const std::function<void(SceneStyle&)>& edit);

    // A panel or a floater (general_tab_panel.cpp)
    void AddPanel(QK_LayoutView& row);
    void AddFloater(QK_LayoutView& page);
    void BindPanel();
    void BindPanelShape();
    void BindFloater();
    void FillPanel();
    void FillFloater();
    void UpdatePanelControls();
    /// Shows the page's default style, and with `copyBrush` gives its brush to the panel's shape at once.
    void UpdatePanelSettingsFromSceneDefault(bool copyBrush);
    /// Gives the panel's shape its page's brush, as Apply Default Settings and inheriting do.
    void CopyPageBrush();
    /// The brush pads: the panel's shape takes the chosen brush at once, the working copy of the page's default
    /// style keeps it until the store.
    void EditPanelBrush();
    void EditSceneStyleBrush();
    /// The distinct panels that hold the targets.
    std::vector<VexoLayer*> TargetPanels() const;
    /// Each panel that holds a target, and whose shape may take the dialog's style.
    void ForEachStyledPanel(const std::function<void(VexoLayer& panel)>& write) const;

    // Both hold the shown layer, and so stand while the dialog Shows() it, as the tab's actions require.
    VexoLayer* fPage;   ///< The layer itself when it is a page; else the page that holds it.
    VexoLayer* fPanel;  ///< The same for a panel.
    bool fIsPage;
    bool fIsPanel;
    bool fIsFloater;
    std::unique_ptr<SceneStyle> fSceneStyle;  ///< The working copy of a page's default panel style.
    std::set<VexoLayer*> fRestyledPages;      ///< Pages whose default style a store changed; emptied by the same store.
    int fNameBinding = -1;

    /// The brush of the panel's first shape before the dialog changed it.
    std::optional<StyleBrush> fOriginalBrush;

    QK_TextControl* fName = nullptr;
    QK_CheckBox* fMotionAssist = nullptr;
    QK_CheckBox* fVisible = nullptr;
    QK_TextControl* fBlur = nullptr;
    QK_TextControl* fOpacity = nullptr;
    QK_PopupMenu* fBlendMenu = nullptr;
    QK_CheckBox* fMask = nullptr;
    QK_CheckBox* fAttached = nullptr;
    QK_CheckBox* fOutlineOn = nullptr;
    QK_TextControl* fOutlineWidth = nullptr;
    QK_ColorSwatch* fOutlineColor = nullptr;

    QK_CheckBox* fPresentation = nullptr;
    QK_CheckBox* fPageAutomatic = nullptr;
    QK_TextControl* fPageDuration = nullptr;
    QK_ColorSwatch* fBackground = nullptr;
    QK_PopupMenu* fPageEnding = nullptr;
    QK_CheckBox* fStyleFill = nullptr;
    QK_ColorSwatch* fStyleFillColor = nullptr;
    QK_CheckBox* fStyleStroke = nullptr;
    QK_ColorSwatch* fStyleStrokeColor = nullptr;
    QK_TextControl* fStyleStrokeWidth = nullptr;
    SceneStyleBrushPad* fSceneStylePad = nullptr;

    QK_CheckBox* fInheritStyle = nullptr;
    QK_Button* fApplyDefault = nullptr;
    QK_CheckBox* fPanelFill = nullptr;
    QK_ColorSwatch* fPanelFillColor = nullptr;
    QK_CheckBox* fPanelStroke = nullptr;
    QK_ColorSwatch* fPanelStrokeColor = nullptr;
    QK_TextControl* fPanelStrokeWidth = nullptr;
    BrushPad* fBrushPad = nullptr;
    QK_CheckBox* fPanelAutomatic = nullptr;
    QK_TextControl* fPanelDuration = nullptr;
    QK_CheckBox* fIgnoreAutoCamera = nullptr;
    QK_CheckBox* fAllowAnimation = nullptr;
    QK_CheckBox* fFloaterAutomatic = nullptr;
    QK_TextControl* fFloaterDuration = nullptr;
};

/// A duration as the dialog compares it: automatic, or a number of frames.
struct ShownDuration {
    bool automatic;
    int frames;  ///< 0 when automatic.
    bool operator==(const ShownDuration&) const = default;
};
