/*
 * Runs the publish dialog over a story and checks what it leaves in the PublishDetails it was
 * given and in the globals that remember the last upload. SetUp fills those globals, from which
 * the dialog takes its starting name, series and description. The tests then send message codes
 * straight to the dialog's layer, in the order a user's choices would arrive.
 */
#include "app/dialogs/publish_dialogs.h"

#include <gtest/gtest.h>

#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/gui_test.h"
#include "tests/support/found.h"

namespace {

constexpr int kNameChanged = 10000;
constexpr int kSwitchUser = 10001;
constexpr int kNoSeries = 10003;
// Added to an index into the series names: 10005 chooses "Alpha" and 10006 "Beta".
constexpr int kFirstSeries = 10004;

class PublishInfo : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        fDoc->SetEndFrame(48);
        fDoc->SetCurFrame(5, false);
        VexoGlobals::PubPortalLastUploadedTitle = "Last title";
        VexoGlobals::PubPortalLastUploadedSeries = "Old series";
        VexoGlobals::PubPortalLastUploadedDescription = "Last words.";
    }

    /// Runs the dialog over the details, sending it the messages, and then OK.
    int Run(PublishDetails& details, std::vector<int> messages, std::function<void(QK_Wnd&)> check = {}) {
        return RunModal(new PublishInfoDialog(fDoc.get(), details, nullptr), [=](QK_Wnd& window) {
            for (const int code : messages)
                window.Layer(0)->SendMessage(code);
            // Calling an empty std::function would throw, so a run without a check skips it.
            if (check)
                check(window);
            window.Layer(0)->SendMessage(MSG_OK);
        });
    }

    std::unique_ptr<VexoDoc> fDoc = NewStory(2);
    const std::vector<QK_String> fNames{"Portal's own", "Alpha", "Beta"};
};

TEST_F(PublishInfo, StartsAtTheStorysFrameAndOffersAllButTheFirstSeries) {
    struct Case {
        std::vector<int> messages;
        const char* series;
    } cases[] = {
        {{}, "Old series"},
        {{kNoSeries}, ""},
        {{kFirstSeries + 2}, "Beta"},
        {{kFirstSeries + 2, kFirstSeries + 1}, "Alpha"},
        {{kNoSeries, kFirstSeries}, ""},  // the first name has no item
    };
    // The globals carry over from case to case, so the one that expects "Old series" has to come
    // first; the others choose a series themselves.
    for (const Case& c : cases) {
        PublishDetails details(fNames);
        EXPECT_EQ(Run(details, c.messages), MSG_OK);
        EXPECT_TRUE(details.series == c.series) << details.series.Buffer();
        // The slider shows the frame that the preview shows, which becomes the thumbnail's.
        EXPECT_EQ(details.frame, 5);
        EXPECT_TRUE(details.name == "Last title");
        EXPECT_TRUE(details.info == "Last words.");
    }
    // The last case ended without a series, and that replaces the remembered one too.
    EXPECT_TRUE(VexoGlobals::PubPortalLastUploadedSeries == "");
}

TEST_F(PublishInfo, AnEmptyNameIsRefusedAndSwitchUserEndsAsCancelled) {
    PublishDetails details(fNames);
    VexoGlobals::PubPortalLastUploadedTitle = "";
    // Starts as true, so the check below fails if the callback never runs.
    bool okEnabled = true;
    RunModal(new PublishInfoDialog(fDoc.get(), details, nullptr), [&](QK_Wnd& window) {
        // Sent by hand, as nothing is typed here, to have the dialog judge the empty name.
        window.Layer(0)->SendMessage(kNameChanged);
        okEnabled = Last(ViewsOf<QK_Button>(*window.Layer(0)))->IsEnabled();
        // No OK follows, so the flag must come from this message alone.
        window.Layer(0)->SendMessage(kSwitchUser);
    });
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(details.switchUser);
}

}  // namespace
