/*
 * Builds the Web Uploads page from an account hint, a badge and one check box. Load and Store copy
 * the check box from and to VexoGlobals; the badge's address is read once, in the constructor, so
 * a later change to it doesn't reach an open page. The page keeps the inherited Handle, which
 * claims no message.
 */
#include "app/dialogs/prefs/prefs_web_tab.h"

#include "app/dialogs/form/wrapped_text.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

/// The address of the video service's page, which the badge opens. It ships empty, so the badge opens nothing.
constexpr const char* kVideoServiceAddressKey = "VideoServiceAddress";
constexpr int kTextWidth = 420;

}  // namespace

PrefsWebTab::PrefsWebTab(QK_Dialog& dialog) : PrefsTab(dialog) {
    fPage->AddChild(NewWrappedText(AppString("/Dialogs/Preferences/CreateAccount=In order to upload to a sharing "
                                             "website, you'll first need to create an account with that site."),
                                   kTextWidth));
    const char* address = QK_App::gApp->Prefs()->GetOr(kVideoServiceAddressKey, "");
    // Testing the first character tells an empty address from a real one; an empty one reaches the
    // picture as null and skips SetURL.
    auto* badge = new QK_StaticPicture(QK_App::gApp->ResourceImage("YouTubeBadge"), *address ? address : nullptr);
    if (*address)
        badge->SetURL(address);
    fPrivateUploads = new QK_CheckBox(AppString("/Dialogs/Preferences/PrivateUploads=Private uploads"), 0);
    fPage->PushH(ALIGN_CENTER);
    fPage->AddChildWithOptions(badge, ALIGN_CENTER);
    fPage->AddChildWithOptions(fPrivateUploads, ALIGN_CENTER);
    fPage->Pop();
}

void PrefsWebTab::Load() {
    fPrivateUploads->SetValue(VexoGlobals::YouTubePrivateUploads);
}

void PrefsWebTab::Store() {
    VexoGlobals::YouTubePrivateUploads = fPrivateUploads->Value();
}
