#pragma once

#include "app/commands/layer_ref.h"
#include "app/dialogs/stop_point_panel.h"
#include "engine/story/stop_point_store.h"

class QK_AngleWidget;
class QK_CheckBox;
class QK_DynamicText;
class VexoLayer;

/// Object Stop Point: the keys of the selected layer at one frame, with their hold, and its visibility, blur,
/// opacity, position, scale and angle there. It follows the selection, and is disabled for a page and for the page
/// switch. Frames are the panel's in the panel view.
class ObjectStopPointDlog : public StopPointPanel {
public:
    ObjectStopPointDlog(VexoDoc* doc, int frame, QK_Wnd* owner);

    /// The layer whose stop point is shown, as the document now holds it; null when none is.
    VexoLayer* ShownLayer() const { return fShown.Find(fDoc); }

    void EditStopPoint(VexoDoc* doc, int frame) override;
    void UpdateDisplay() override;
    void UpdateData(bool store) override;
    bool ValidateData() override;
    void EnableControls();

private:
    void LayOut();
    void OnAttached() override;
    void GoToNeighbour(bool next) override;
    void Reset(int which) override;
    void DeleteStopPoint() override;
    void EndEditing() override;
    bool IsEditable(const VexoLayer* layer) const;
    /// Shows the selected layer's stop point from now on.
    void TakeSelectedLayer();
    /// Finds the shown layer again at the start of an event; false when it has gone.
    bool FindShownLayer();
    int LayerFrame(int docFrame) const;
    /// Where the layer keeps its moves: frame 0 when it may not be animated.
    int TransformFrame(int layerFrame) const;
    bool ResetsToFrameZeroValues() const;
    void Load();
    void Store();
    void ShowKeys();
    void ShowName();
    /// Empties the controls while no layer of the user's is shown.
    void ClearValues();

    LayerRef fShown;
    /// The shown layer during one event: found again from fShown by FindShownLayer or taken by TakeSelectedLayer.
    VexoLayer* fLayer = nullptr;
    ObjectStopPointKeys fKeys;  ///< At fStopFrame.
    QK_DynamicText* fNameText = nullptr;
    QK_TextControl* fZText = nullptr;
    QK_TextControl* fScaleXText = nullptr;
    QK_TextControl* fScaleYText = nullptr;
    QK_TextControl* fBlurText = nullptr;
    QK_TextControl* fOpacityText = nullptr;
    QK_AngleWidget* fAngle = nullptr;
    QK_CheckBox* fVisibleCheck = nullptr;
    QK_StaticPicture* fPositionKeyPicture = nullptr;
    QK_StaticPicture* fScaleKeyPicture = nullptr;
    QK_StaticPicture* fAngleKeyPicture = nullptr;
    QK_StaticPicture* fVisibilityKeyPicture = nullptr;
    QK_StaticPicture* fBlurKeyPicture = nullptr;
    QK_StaticPicture* fOpacityKeyPicture = nullptr;
};
