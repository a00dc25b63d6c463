#pragma once

#include "app/dialogs/stop_point_panel.h"
#include "engine/story/stop_point_store.h"

class AnimChannel;
class QK_AngleWidget;
class QK_CheckBox;

/// Camera Stop Point: the frame, hold and pause of one camera stop point of the current page, and the camera's
/// position, zoom and roll there. It is disabled without a page, in the panel view and in presentation mode.
class CameraStopPointDlog : public StopPointPanel {
public:
    CameraStopPointDlog(VexoDoc* doc, int frame, QK_Wnd* owner);

    void EditStopPoint(VexoDoc* doc, int frame) override;
    void UpdateDisplay() override;
    void UpdateData(bool store) override;
    bool ValidateData() override;
    void EnableControls(bool enable);
    void HandleMessage(QK_Message* message) override;

private:
    void LayOut();
    void OnAttached() override;
    void GoToNeighbour(bool next) override;
    void Reset(int which) override;
    void DeleteStopPoint() override;
    void EndEditing() override;
    /// The first camera channel that has a key at the stop point, or else the track.
    const AnimChannel& KeyedChannel() const;
    void Load();
    void Store();
    void ShowKeys();

    CameraStopPointKeys fKeys;  ///< At fStopFrame.
    QK_TextControl* fZoomText = nullptr;
    QK_AngleWidget* fRollAngle = nullptr;
    QK_CheckBox* fPauseCheck = nullptr;
    QK_StaticPicture* fPositionKeyPicture = nullptr;
    QK_StaticPicture* fZoomKeyPicture = nullptr;
    QK_StaticPicture* fRollKeyPicture = nullptr;
};
