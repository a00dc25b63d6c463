/*
 * Runs the two dialogs of a portal upload: one takes the account's e-mail address and password,
 * the other describes the publication and picks its thumbnail frame. Both keep a pointer to a
 * struct of the caller's, which must therefore outlive the dialog. UpdateData(false) fills the
 * controls from values remembered in VexoGlobals, and UpdateData(true) copies the controls into
 * the struct. In between, buttons, series menu, name field and slider report by code to
 * HandleMessage, which hands the codes it doesn't know to QK_Dialog.
 */
#include "app/dialogs/publish_dialogs.h"

#include <algorithm>

#include "app/dialogs/form/label_column.h"
#include "app/shell/alerts.h"
#include "app/view/layer_preview.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "publish/portal/publishing_portal.h"
#include "publish/upload/browser.h"

namespace {

// The literal is larger than a 32-bit int can hold, hence the cast. The code comes out negative,
// well apart from those that start at 10000.
constexpr int kCreateAccount = int(0xDEADBEEF);
constexpr int kNameChanged = 10000;
constexpr int kSwitchUser = 10001;
constexpr int kFrameMoved = 10002;
constexpr int kNoSeries = 10003;
// Must stay the highest code, because the series codes run upward from it for as long as the list
// is. A series has this base plus its index, and index 0 is not offered: with three names the menu
// sends 10005 and 10006.
constexpr int kFirstSeries = 10004;

constexpr int kLoginFieldWidth = 250;
constexpr int kFieldWidth = 300;
constexpr int kPreviewHeight = 167;
constexpr int kSeriesButtonWidth = 20;
constexpr int kInfoLines = 5;

}  // namespace

PublishingPortalLogin::PublishingPortalLogin(PublishCredentials& credentials, QK_Wnd* owner)
    : QK_Dialog(AppString("/Windows/PubPortalLogin/Title=PanelviaTV Login"), owner), fCredentials(&credentials) {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, 0, {DEFAULT_PADDING, DEFAULT_PADDING});
    fEmail = new QK_TextControl(kLoginFieldWidth, AppString("/Windows/PubPortalLogin/UsernameText=email"));
    fPassword = new QK_TextControl(kLoginFieldWidth, "", 0, FIELD_PASSWORD);
    layout->PushH();
    AddLabelColumn(
        *layout,
        {AppString("/Windows/PubPortalLogin/Email=Email:"), AppString("/Windows/PubPortalLogin/Password=Password:")},
        {fEmail->Height()}, kTextRight);
    layout->PushV();
    layout->AddChild(fEmail);
    layout->AddChild(fPassword);
    layout->Pop();
    layout->Pop();
    layout->PushH();
    layout->AddChild(new QK_Button(AppString("/Windows/PubPortalLogin/Register=Create Account"), kCreateAccount));
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

// The password is never remembered here: its field is not filled on load, and on save it goes only
// to the credentials. The address typed is not written back to PubPortalUsername either.
void PublishingPortalLogin::UpdateData(bool save) {
    if (save) {
        fCredentials->email = fEmail->Value();
        fCredentials->password = fPassword->Value();
        return;
    }
    fEmail->SetValue(VexoGlobals::PubPortalUsername);
    // The focus starts at the first thing still to be typed: the address if none is remembered,
    // otherwise the password.
    SetPreFocusView(VexoGlobals::PubPortalUsername.IsEmpty() ? fEmail : fPassword);
}

void PublishingPortalLogin::HandleMessage(QK_Message* message) {
    if (message->fWhat != kCreateAccount)
        return QK_Dialog::HandleMessage(message);
    // An empty address means there is no page to open, so the browser is not tried. That case and
    // a browser that fails to open end in the same warning.
    const std::string page = PublishingPortal::RedirectAddress(VexoGlobals::SupportServer.Std(), "f=pvregister");
    if (page.empty() || !OpenInBrowser(page))
        Warn(AppString("/Windows/Errors/NoService=This service is not set up."),
             AppString("/Windows/Errors/NoServiceHow=Its address belongs in the settings; see the README."));
}

// Besides the details, the dialog keeps the document, whose current frame the slider changes, and
// reads the series names through the pointer in the details. All three must live as long as the
// dialog.
PublishInfoDialog::PublishInfoDialog(VexoDoc* document, PublishDetails& details, QK_Wnd* owner)
    : QK_Dialog(AppString("/Windows/PublishInfo/Title=PanelviaTV"), owner), fDetails(&details), fDocument(document) {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, 0, {DEFAULT_PADDING, DEFAULT_PADDING});
    fPreview = new LayerPreview(false);
    fPreview->SetPreferredSize(kFieldWidth, kPreviewHeight);
    fPreview->SetShape(kFieldWidth, kPreviewHeight);
    // Layer 0 is the one previewed; a document without layers gives the preview a null layer.
    fPreview->SetLayer(document, document->CountLayers() > 0 ? document->Layer(0) : nullptr);
    fFrame = new QK_Slider(kFieldWidth, false, false, kFrameMoved);
    // An end frame below 0 is treated as 0. std::clamp below needs an upper bound no lower than
    // its lower one, so the same max is repeated there: an end frame of -1 gives the range 0 to 0
    // and the value 0.
    fFrame->SetRange(0, std::max(document->EndFrame(), 0));
    // The preview shows the snapshot's frame, and so does the slider.
    fFrame->SetValue(std::clamp(document->CurFrame(), 0, std::max(document->EndFrame(), 0)));
    fName = new QK_TextControl(kFieldWidth, "", kNameChanged);
    // Makes the field report while its text changes, so that HandleMessage can switch the OK
    // button at once.
    fName->SetConstantMessages(true);
    // Leaves room for the menu button and one padding, so that the pair fills the same width as
    // the other fields.
    fSeries = new QK_TextControl(kFieldWidth - kSeriesButtonWidth - DEFAULT_PADDING, "");
    fInfo = new QK_TextControl(kFieldWidth, "", 0, FIELD_MULTILINE);
    fInfo->SetPreferredSize(kFieldWidth, fName->Height() * kInfoLines);

    auto* seriesMenu = new QK_PopupMenu(kSeriesButtonWidth, false);
    auto* menu = new QK_Menu("");
    menu->AddItem(AppString("/Windows/PublishInfo/SeriesList/None=None"), 0, kNoSeries);
    menu->AddDivider();
    const std::vector<QK_String>& names = *details.seriesNames;
    // The portal's first name is not one of the user's series.
    for (size_t i = 1; i < names.size(); ++i)
        menu->AddItem(names[i], 0, kFirstSeries + int(i));
    seriesMenu->SetMenu(menu);

    layout->PushH();
    // Each label is as tall as the row of controls beside it, whose heights differ.
    const auto note =
        new QK_StaticText(AppString("/Windows/PublishInfo/NameInfo=You better put something useful here."));
    // One entry for each row of the right-hand column, in the same order. The empty texts hold the
    // place beside the slider and the note; a control added on the right needs an entry here, or
    // the labels below it shift.
    const std::pair<const char*, int> labels[] = {
        {AppString("/Windows/PublishInfo/Thumbnail=Thumbnail:"), kPreviewHeight},
        {"", fFrame->Height()},
        {AppString("/Windows/PublishInfo/Name=Name:"), fName->Height()},
        {"", note->Height()},
        {AppString("/Windows/PublishInfo/Series=Series:"), fSeries->Height()},
        {AppString("/Windows/PublishInfo/Info=Info:"), fInfo->Height()},
    };
    layout->PushV();
    for (const auto& [text, height] : labels) {
        auto* label = new QK_StaticText(text, kTextRight);
        label->SetPreferredSize(label->PreferredSize().x, height);
        layout->AddChildWithOptions(label, ALIGN_RIGHT);
    }
    layout->Pop();
    layout->PushV();
    layout->AddChild(fPreview);
    layout->AddChild(fFrame);
    layout->AddChild(fName);
    layout->AddChild(note);
    layout->PushH();
    layout->AddChild(fSeries);
    layout->AddChild(seriesMenu);
    layout->Pop();
    layout->AddChild(fInfo);
    layout->Pop();
    layout->Pop();
    layout->PushH();
    layout->AddChild(new QK_Button(AppString("/Windows/PublishInfo/SwitchUser=Switch User"), kSwitchUser));
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

// On save each text goes both to the details and to the globals, so the next upload starts from
// the last one's texts. The frame goes to the details alone. Loading reads the globals and ignores
// what the details hold.
void PublishInfoDialog::UpdateData(bool save) {
    if (save) {
        VexoGlobals::PubPortalLastUploadedTitle = fDetails->name = fName->Value();
        VexoGlobals::PubPortalLastUploadedSeries = fDetails->series = fSeries->Value();
        VexoGlobals::PubPortalLastUploadedDescription = fDetails->info = fInfo->Value();
        fDetails->frame = fFrame->Value();
        return;
    }
    fName->SetValue(VexoGlobals::PubPortalLastUploadedTitle);
    fSeries->SetValue(VexoGlobals::PubPortalLastUploadedSeries);
    fInfo->SetValue(VexoGlobals::PubPortalLastUploadedDescription);
    // The same rule as for kNameChanged, applied once here so that the button is right before the
    // first edit.
    if (QK_Button* ok = DefaultButton())
        ok->Enable(!fName->Empty());
    SetPreFocusView(fName);
}

bool PublishInfoDialog::ValidateData() {
    return !fName->Empty();
}

void PublishInfoDialog::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    const int names = int(fDetails->seriesNames->size());
    if (code == kNoSeries) {
        fSeries->SetValue("");
    } else if (code > kFirstSeries && code < kFirstSeries + names) {
        // Both bounds of the test matter: the strict lower one shuts out index 0, and the upper
        // one keeps the index inside the list. The user may still type over the name that is put
        // in the field.
        fSeries->SetValue((*fDetails->seriesNames)[size_t(code - kFirstSeries)]);
    } else if (code == kNameChanged) {
        if (QK_Button* ok = DefaultButton())
            ok->Enable(!fName->Empty());
    } else if (code == kSwitchUser) {
        // Switching user ends the dialog as a cancel. The flag is what lets the caller tell it
        // from a plain one, so it is set before the message is turned into MSG_CANCEL and passed
        // on.
        fDetails->switchUser = true;
        message->fWhat = MSG_CANCEL;
        QK_Dialog::HandleMessage(message);
    } else if (code == kFrameMoved) {
        // The document has to be at the new frame before the preview is refreshed, since the
        // preview shows the document's current frame.
        fDocument->SetCurFrame(fFrame->Value(), true);
        fPreview->Refresh();
    } else {
        QK_Dialog::HandleMessage(message);
    }
}
