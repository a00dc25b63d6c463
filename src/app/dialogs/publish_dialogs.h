#pragma once

#include <vector>

#include "base/text/qk_string.h"
#include "gui/widgets/qk_dialog.h"

class LayerPreview;
class QK_Button;
class QK_Slider;
class QK_TextControl;
class VexoDoc;

/// What the portal login dialog asks for.
struct PublishCredentials {
    QK_String email;
    QK_String password;
    bool confirmed = false;
};

/// What the publish-information dialog asks for. The series names are the job's.
struct PublishDetails {
    explicit PublishDetails(const std::vector<QK_String>& names) : seriesNames(&names) {}

    QK_String name;
    QK_String series;
    QK_String info;
    int frame = 0;
    const std::vector<QK_String>* seriesNames;
    bool confirmed = false;
    bool switchUser = false;
};

/// PanelviaTV Login: the e-mail address and password of the user's account on the portal.
class PublishingPortalLogin : public QK_Dialog {
public:
    PublishingPortalLogin(PublishCredentials& credentials, QK_Wnd* owner);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;

private:
    PublishCredentials* fCredentials;
    QK_TextControl* fEmail;
    QK_TextControl* fPassword;
};

/// PanelviaTV: the publication's name, series, description and the frame of its thumbnail. Its slider moves the
/// job's snapshot, not the user's document.
class PublishInfoDialog : public QK_Dialog {
public:
    PublishInfoDialog(VexoDoc* document, PublishDetails& details, QK_Wnd* owner);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;
    bool ValidateData() override;

private:
    PublishDetails* fDetails;
    VexoDoc* fDocument;
    QK_TextControl* fName;
    QK_TextControl* fSeries;
    QK_TextControl* fInfo;
    LayerPreview* fPreview;
    QK_Slider* fFrame;
};
