#include "app/shell/welcome_screen.h"

#include "app/shell/picture_layer.h"
#include "app/shell/support_links.h"
#include "engine/vexo_globals.h"

namespace {

// The parts of the picture that can be clicked.
constexpr QK_Rect kWelcomeLink(0, 253, 314, 300);
constexpr QK_Rect kTutorialLink(0, 312, 327, 355);
constexpr QK_Rect kDoNotShowAgain(644, 27, 789, 57);

class WelcomeLayer : public PictureLayer {
public:
    WelcomeLayer() : PictureLayer("thisapp_pro_welcome") {}

    void InitBackground() override {
        PictureLayer::InitBackground();
        DrawVersionLine({192, 192, 255, 255});
        // A link without an address does nothing, so it must not look like a button.
        DimUnless(!SupportAddress(SupportLink::Welcome).IsEmpty(), kWelcomeLink);
        DimUnless(!SupportAddress(SupportLink::Tutorials).IsEmpty(), kTutorialLink);
    }

    void OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) override {
        const SupportLink link = kWelcomeLink.Contains(where) ? SupportLink::Welcome : SupportLink::Tutorials;
        if ((kWelcomeLink.Contains(where) || kTutorialLink.Contains(where)) && !SupportAddress(link).IsEmpty()) {
            OpenLink(link);
            return;
        }
        if (kDoNotShowAgain.Contains(where))
            VexoGlobals::WelcomeScreen = false;
        Dismiss();
    }
};

}  // namespace

int WelcomeScreen(QK_Wnd* owner) {
    // Its picture says "Click anywhere else to begin".
    return (new WelcomeLayer)->RunModal(owner, true);
}
