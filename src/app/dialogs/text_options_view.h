#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/commands/layer_ref.h"
#include "app/dialogs/balloon_styles.h"
#include "base/math/qk_vector3.h"
#include "base/message/qk_message.h"
#include "engine/insert_text_params.h"
#include "gui/widgets/notification_watch.h"
#include "gui/window/qk_layout_view.h"

class QK_CheckBox;
class QK_ColorSwatch;
class QK_PopupMenu;
class QK_ScrollingView;
class QK_Slider;
class QK_TextControl;
class QK_TextList;
class TextLayer;
class VexoDoc;

/// The panel that sets up a text and its word balloon. Every value lives in VexoGlobals::InsertText. While its
/// window is the active one, the artboard shows the result: a temporary text layer for a new text, or the edited
/// layer itself, inside a preview of the document that is cancelled when the preview is withdrawn.
class TextOptionsView : public QK_LayoutView {
public:
    /// `layer` is the text layer to edit, or null for a new text. With `layerOnly` the text always becomes one shape
    /// in a layer of its own; with `forceLayer` the two boxes for that show, checked and disabled.
    TextOptionsView(VexoDoc* doc, TextLayer* layer, bool layerOnly, bool forceLayer);
    ~TextOptionsView() override;

    /// The settings to which the engine returns when the preview is withdrawn become the present ones.
    void StoreGlobals();
    void RevertGlobals();
    /// With `fromControls` the engine settings from the controls, otherwise the controls from them.
    void UpdateData(bool fromControls);
    /// Takes any number that is still being typed. Always true.
    bool ValidateData();
    void EnablePreview(bool on);
    void UpdatePreview();
    void UndoPreview();
    void ResetFocus();

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;

    /// For tests: the balloon styles as the menu lists them, the pose sliders of the chosen style, the fields.
    const std::vector<BalloonStyleEntry>& BalloonStyles() const { return fStyles; }
    int CountPoseSliders() const { return int(fPoseSliders.size()); }
    QK_Slider* PoseSlider(int index) const { return fPoseSliders[index]; }
    TextLayer* PreviewLayer() const { return fLayer; }
    QK_TextControl* LineWidthField() const { return fLineWidth; }
    QK_TextControl* TextField() const { return fText; }
    QK_TextControl* FontFilterField() const { return fFontFilter; }
    QK_CheckBox* StrokeBox() const { return fStroke; }
    QK_PopupMenu* JustificationMenu() const { return fJustification; }

private:
    // Message codes of the controls; the pose controls count up from their first code.
    enum : int {
        kFill = 20201,
        kStroke = 20202,
        kTextOrFont = 20203,
        kMakeLayer = 20204,
        kFillColor = 20205,
        kLineColor = 20206,
        kLineWidth = 20207,
        kBalloonFill = 20208,
        kBalloonFillColor = 20209,
        kBalloonStroke = 20210,
        kBalloonLineColor = 20211,
        kBalloonLineWidth = 20212,
        kBalloonSizeSlider = 20213,
        kProportional = 20214,
        kBalloonSizeField = 20215,
        kScaleField = 20216,
        kScaleSlider = 20217,
        kLeadingSlider = 20218,
        kKerningSlider = 20219,
        kLeadingField = 20220,
        kKerningField = 20221,
        kFlipVertical = 20222,
        kFlipHorizontal = 20223,
        kJustifyLeft = 20224,
        kFontFilter = 20227,
        kNoBalloon = 20300,
        kFirstBalloon = 20301,
        kFirstPoseSlider = 20400,
        kFirstPoseField = 20500,
        kMostPoses = 100,
    };

    // Building (text_options_view.cpp)
    void BuildLeftColumn();
    void BuildRightColumn();
    void AddSliderRow(QK_Slider*& slider, QK_TextControl*& field, int sliderCode, int fieldCode, int min, int max,
                      int length);
    void FillFontList();
    void UpdateControls();
    void InitPoseControls();
    const char* LocalizedPoseName(const char* pose);

    // Values (text_options_view_data.cpp)
    void ReadControls(InsertTextParams& params);
    void LoadControls(const InsertTextParams& params);
    QK_String PoseString() const;
    int DocHeight() const;
    int CheckedBalloon() const;  ///< An index into fStyles, or -1.

    // Messages and the preview (text_options_view_preview.cpp)
    bool HandleControl(int code);
    void HandleActivation(const QK_Message& message);
    void HandleMenuCommand(const QK_Message& message);
    void BalloonChosen(int code);
    void ClampField(QK_TextControl* field, int min, int max, QK_Slider* slider);
    void ClampWidth(QK_TextControl* field, QK_String& shown, float& value);
    void SendToMainWindow(int code);
    /// The existing layer as the document now holds it; null when it is gone.
    TextLayer* ExistingLayer() const;
    /// Makes a new text's preview, placed where the inserted text will go but not yet fitted.
    TextLayer* AddPreviewLayer();
    /// Fits a new text's preview into its panel from where it was placed, as inserting the text will.
    void FitPreviewLayer();

    VexoDoc* fDoc;
    /// An existing layer is found again from fExisting at each use; a new text's preview is this view's own, made and
    /// taken back while its modal dialog keeps other edits away.
    TextLayer* fLayer;
    bool fExistingLayer;
    /// Where a new text's preview was placed, and its size, before it was fitted into its panel.
    QK_Vector3 fPlacedAt;
    QK_Vector3 fPlacedScale{1, 1, 1};
    /// The existing layer, found again by its UUID: undo and a cancelled preview put back copies of layers, and
    /// another layer may take the old one's place in memory.
    LayerRef fExisting;
    bool fLayerOnly;
    bool fForceLayer;

    InsertTextParams fStored;
    InsertTextParams fCurrent;
    InsertTextParams fDetached;
    InsertTextParams fMenuCommand;

    bool fMenuCommandRunning = false;  ///< A menu command began while the view was in its window.
    bool fPreviewWithdrawn = false;
    bool fTransactionOpen = false;
    /// Whether the document had changes before the first preview; Cancel leaves it so.
    std::optional<bool> fDirtyBeforePreview;
    bool fIsDetached = false;
    bool fWithdrawing = false;

    std::vector<BalloonStyleEntry> fStyles;
    /// The balloon of the layer being edited when this computer lacks it, and its poses: the menu shows none, yet the
    /// layer keeps them until another choice is made, as the document has them for a computer that has the balloon.
    QK_String fUnlistedBalloon;
    QK_String fUnlistedPoses;

    QK_TextControl* fText = nullptr;
    QK_CheckBox* fFill = nullptr;
    QK_CheckBox* fStroke = nullptr;
    QK_ColorSwatch* fFillColor = nullptr;
    QK_ColorSwatch* fLineColor = nullptr;
    QK_TextControl* fLineWidth = nullptr;
    QK_String fShownLineWidth;  ///< What the field showed when it was filled; emptied once it is edited.
    QK_PopupMenu* fJustification = nullptr;
    QK_CheckBox* fOneShape = nullptr;
    QK_CheckBox* fMakeLayer = nullptr;
    QK_Slider* fScaleSlider = nullptr;
    QK_TextControl* fScaleField = nullptr;
    QK_Slider* fLeadingSlider = nullptr;
    QK_TextControl* fLeadingField = nullptr;
    QK_Slider* fKerningSlider = nullptr;
    QK_TextControl* fKerningField = nullptr;
    QK_PopupMenu* fBalloonMenu = nullptr;
    QK_ScrollingView* fPoseScroller = nullptr;
    QK_LayoutView* fPoseColumn = nullptr;
    QK_TextControl* fFontFilter = nullptr;
    QK_TextList* fFontList = nullptr;
    QK_CheckBox* fBalloonFill = nullptr;
    QK_CheckBox* fBalloonStroke = nullptr;
    QK_ColorSwatch* fBalloonFillColor = nullptr;
    QK_ColorSwatch* fBalloonLineColor = nullptr;
    QK_TextControl* fBalloonLineWidth = nullptr;
    QK_String fShownBalloonLineWidth;
    QK_Slider* fSizeSlider = nullptr;
    QK_TextControl* fSizeField = nullptr;
    QK_CheckBox* fFlipV = nullptr;
    QK_CheckBox* fFlipH = nullptr;
    QK_CheckBox* fProportional = nullptr;

    std::vector<QK_String> fPoseNames;
    std::vector<QK_Slider*> fPoseSliders;
    std::vector<QK_TextControl*> fPoseFields;
    std::unique_ptr<QK_Message> fPoseNameTable;

    NotificationWatch fActivationWatch;
    NotificationWatch fMenuCommandWatch;
};
