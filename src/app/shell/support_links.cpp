/*
 * Builds web addresses for the support pages from the application's settings, and opens them.
 * Without a service address SupportAddress returns an empty string, and OpenLink then does
 * nothing.
 */
#include "app/shell/support_links.h"

#include "app/app_info.h"
#include "gui/window/qk_app.h"

QK_String SupportAddress(SupportLink link) {
    const QK_Message& settings = *QK_App::gApp->AppPrefs();
    const QK_String service = settings.GetString("SupportAddress");
    if (service.IsEmpty())
        return {};
    const QK_String redirect = service + "/redirect";
    // With service S, code P and version V this gives "S/redirect?p=P&v=V&o=M".
    const QK_String product =
        redirect + "?p=" + settings.GetString("SupportProductCode") + "&v=" + kApplicationVersion + "&o=M";
    switch (link) {
        case SupportLink::Welcome: return product + "&f=redirect&site=WELCOME";
        case SupportLink::Tutorials: return product + "&f=tutorial";
        case SupportLink::Community: return product + "&f=info&p=" + settings.GetString("SupportForumCode");
        // Any other link leads to the store, without product or version.
        default: return redirect + "?f=info&p=" + settings.GetString("SupportStoreCode");
    }
}

void OpenLink(SupportLink link) {
    const QK_String address = SupportAddress(link);
    if (!address.IsEmpty())
        QK_App::LaunchURL(address);
}
