#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gui/window/qk_docking_view.h"

class AnimChannel;
class NotificationWatch;
class QK_Button;
class QK_LayoutView;
class QK_ShortButton;
class QK_StaticPicture;
class QK_TextControl;
class VexoDoc;

/// The common part of the camera and object stop-point panels: a docking panel that shows the keys of one frame,
/// follows the document and its current frame, and stores every edit at once as an undo step.
///
/// Storing moves the document's frame, whose notification comes straight back; `fUpdating` keeps the nested load from
/// overwriting what is being stored.
class StopPointPanel : public QK_DockingView {
public:
    ~StopPointPanel() override;

    /// Shows the stop point at that frame of the document.
    virtual void EditStopPoint(VexoDoc* doc, int frame) = 0;
    /// Reads everything again at the document's current frame.
    virtual void UpdateDisplay() = 0;
    /// Loads the controls, or with `store` writes them into the document.
    virtual void UpdateData(bool store) = 0;
    /// False when a field was out of range; it then shows the bound that it passed.
    virtual bool ValidateData() = 0;

    VexoDoc* Doc() const { return fDoc; }
    int StopFrame() const { return fStopFrame; }
    bool IsDisabled() const { return fDisabled; }

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void InitBackground() override;
    void OnClose() override;

protected:
    enum Message : int {
        kEdited = 8101,
        kPrevious = 8102,
        kNext = 8103,
        kDelete = 8104,
        kResetFirst = 8105,  ///< The three resets, in their order.
        kResetLast = 8107,
    };

    StopPointPanel(const char* title, const char* prefName, VexoDoc* doc, int frame, QK_Wnd* owner);

    /// What the panel does when it is put in a window, before it starts to follow the document.
    virtual void OnAttached() = 0;
    virtual void GoToNeighbour(bool next) = 0;
    /// `which` counts the reset buttons from 0.
    virtual void Reset(int which) = 0;
    virtual void DeleteStopPoint() = 0;
    /// Stores what is being typed, before the panel moves on.
    virtual void EndEditing() = 0;

    void Follow(std::initializer_list<int> notifications);
    void TellMainLayer(int code);
    void TellOwner(int code);
    /// Takes the document to `frame` as the timeline does, so that layers sorted by depth stack as in a render.
    void ShowFrame(int frame);
    /// After a store or a deletion: the document works out its frame again, the views redraw and the companions
    /// refresh.
    void ReportEdit();
    /// ReportEdit after a store that may have taken the document from `frameBefore` to the key's new frame: the frame
    /// field and the timeline then show the frame reached.
    void ReportStore(int frameBefore);
    void FocusFirstField();
    /// Marks the fields changed and stores them, as an edit does.
    void StoreReset(std::initializer_list<QK_TextControl*> fields);
    static void ShowKey(QK_StaticPicture* picture, bool hasKey);
    /// The nearest keys after and before: each channel is searched from the frame paired with it.
    void FindNeighbours(std::initializer_list<std::pair<const AnimChannel*, int>> searches);
    /// The first key after `frame`, or -1. Before the first key the channel's own next key is its second one.
    static int KeyAfter(const AnimChannel& channel, int frame);

    // Building the panel. The root is a column; a line is a row that the caller fills and pops.
    QK_LayoutView* NewRoot();
    /// Labels in lines line up their controls; give the widest first.
    void SetLabelWidth(std::initializer_list<const char*> labels);
    QK_LayoutView* BeginLine(QK_LayoutView* root, QK_StaticPicture* picture, const char* label);
    QK_StaticPicture* NewKeyPicture();
    QK_StaticPicture* NewBlankPicture();
    QK_TextControl* NewField(unsigned kind, const char* sample, bool everyEdit);
    void AddFrameLine(QK_LayoutView* root, const char* label, const char* previousTip, const char* nextTip);
    void AddButtons(QK_LayoutView* root, std::initializer_list<const char*> resets, const char* deleteLabel);
    /// Fits the panel to what it holds, and at least to its size as a floating window.
    void FitTo(QK_LayoutView* root);
    /// Whether the hold field is to be kept short of the next key: when the user typed the hold or a frame other than
    /// the stop point's (`moved`). A hold the story already had, such as one the automatic camera gave a key beside
    /// the user's, stays as it is through an edit of the other fields, which is stored.
    bool ChecksHold(bool moved) const;

    VexoDoc* fDoc;
    int fStopFrame;  ///< Document frame of the stop point shown.
    int fEditFrame;  ///< Document frame whose keys the next store reads.
    bool fDisabled = false;
    bool fUpdating = false;
    /// Frames of the nearest keys after and before, in the frames of the channels searched; a key may lie at any
    /// frame, a negative one included, so "none" is kept apart from every frame.
    std::optional<int> fNextStopFrame;
    std::optional<int> fPrevStopFrame;

    QK_TextControl* fFrameText = nullptr;
    QK_TextControl* fHoldText = nullptr;
    QK_TextControl* fXText = nullptr;
    QK_TextControl* fYText = nullptr;
    QK_Button* fPrevButton = nullptr;
    QK_Button* fNextButton = nullptr;
    std::vector<QK_ShortButton*> fResetButtons;
    QK_ShortButton* fDeleteButton = nullptr;

private:
    int fLabelWidth = 0;
    std::vector<std::unique_ptr<NotificationWatch>> fWatches;
};
