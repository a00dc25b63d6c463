#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app_info.h"
#include "app/commands/command_table.h"
#include "app/dialogs/publish_dialogs.h"
#include "app/shell/sharing.h"
#include "app/shell/task_window.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/main_thread.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"
#include "gui/widgets/qk_progress_wnd.h"
#include "media/image/qk_image_io.h"
#include "media/movie/qk_movie_writer.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/app_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/media/support/numbered_movie.h"
#include "tests/publish/support/services.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

/// Remembers the job that the task window is told of.
class JobWatch : public QK_Handler {
public:
    // Observes for exactly as long as the object lives, so it must be made before the job starts,
    // or the notification is missed.
    JobWatch() { QK_NotificationCenter::SharedCenter()->AddObserver(this, NOTIFY_TASK_STARTED); }
    ~JobWatch() override { QK_NotificationCenter::SharedCenter()->RemoveObserver(this); }
    // Keeps the pointer just as a key for looking up the row; a later job would replace it. It
    // stays null until a job has started.
    void HandleMessage(QK_Message* message) override { fJob = message->GetPtr("identifier"); }
    void* fJob = nullptr;
};

/// Has `work` called with the modal window of that title once it runs; one dialog may follow another at the same
/// address, so the title tells them apart.
void WhenModalTitled(const std::string& title, std::function<void(QK_Wnd&)> work) {
    WhenModal(std::move(work), title);
}

using SharingWindow = AppTest;

TEST_F(SharingWindow, PublishingAsksInTheWindowAndSendsTheStory) {
    Services services;
    // The addresses are set before Start, so that the program has them from its launch on.
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::ExtraCertificates = services.Authority().c_str();
    Start();
    Send(Msg::AddScene);
    QK_BaseImage picture(64, 48);
    const std::string png = fHome.Path("Picture.png");
    ASSERT_EQ(QK_ImageIo::SaveImage(png.c_str(), &picture, QK_ImageIo::Format_PNG, 100), 0);
    Send(Msg::ImportImage, png);

    JobWatch watch;
    // Set inside the second dialog, so it stays false if that dialog never opens; the check after
    // the job covers both.
    bool rowShown = false;
    WhenModalTitled("PanelviaTV Login", [&](QK_Wnd& login) {
        SaveScreenshot(&login, "publish-login");
        std::vector<QK_TextControl*> fields = ViewsOf<QK_TextControl>(*login.Layer(0));
        ASSERT_EQ(fields.size(), 2u);
        fields[0]->SetValue("ann@example.org");
        fields[1]->SetValue("s3cret pass");
        // Registered while the login is still open, before its OK, because the job may go on to
        // the details as soon as the login closes.
        WhenModalTitled("PanelviaTV", [&](QK_Wnd& details) {
            // Looked up while the job waits for the user, when its row must be listed. Once the
            // job has ended, the same lookup has to give null.
            rowShown = Window().Tasks().taskForID(watch.fJob) != nullptr;
            std::vector<QK_TextControl*> fields = ViewsOf<QK_TextControl>(*details.Layer(0));
            ASSERT_EQ(fields.size(), 3u);
            fields[0]->SetValue("My Story");
            details.Layer(0)->SendMessage(10000);  // as typing reports the name
            details.Layer(0)->SendMessage(10005);  // the menu item of the second series
            fields[2]->SetValue("Two pages and a picture.");
            SaveScreenshot(&details, "publish-details");
            details.Layer(0)->SendMessage(MSG_OK);
        });
        login.Layer(0)->SendMessage(MSG_OK);
    });
    Send(Msg::Publish);
    ASSERT_TRUE(WaitFor([&] { return !Window().Outward().Busy(); }));
    EXPECT_TRUE(rowShown);
    EXPECT_EQ(Window().Tasks().taskForID(watch.fJob), nullptr);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());

    const std::string zip = services.Saved("zipfile");
    // With -t unzip tests the checksum of each entry, so status 0 means that the archive arrived
    // whole; -Z1 then lists the bare names, one to a line.
    EXPECT_EQ(RunProgram({"unzip", "-tq", zip}).status, 0);
    const std::string listing = RunProgram({"unzip", "-Z1", zip}).output;
    EXPECT_THAT(listing, HasSubstr("Untitled/thumbnail.jpg"));
    EXPECT_THAT(listing, HasSubstr(".html"));
    // Every entry lies below one folder named after the story, so that unpacking scatters nothing.
    std::istringstream names(listing);
    for (std::string name; std::getline(names, name);)
        EXPECT_TRUE(name.starts_with("Untitled/")) << name;
    const std::string size = RunProgram({"identify", "-format", "%w %h", services.Saved("thumbnail")}).output;
    // The height is cut to a whole number, not rounded: an aspect ratio of 1.7 gives 1200 / 1.7 =
    // 705.88, hence 705.
    EXPECT_EQ(size, "1200 " + std::to_string(int(1200 / Doc()->AspectRatio())));
    const std::string fields = ReadWholeFile(services.Saved("fields.json"));
    // The name is what was typed, the filename is the unsaved story's own, and the series comes
    // from the menu message 10005 sent above.
    EXPECT_THAT(fields, HasSubstr(R"("name": "My Story", "filename": "Untitled", "series": "Beta")"));
    EXPECT_EQ(VexoGlobals::PubPortalLastUploadedTitle, "My Story");
    EXPECT_EQ(VexoGlobals::PubPortalAccessToken, "tok/1 +");
    // Both logs pass through RoadOf, so they are compared in the same form with what was recorded
    // in publish.log.
    EXPECT_EQ(RoadOf(services.Requests()), RoadOf(RealWindowLog("publish.log")));
}

TEST_F(SharingWindow, AFailedPublishShowsItsCauseInTheWindow) {
    // The job's error goes as soon as the report returns, so the alert must be shown by then.
    Services services({"valid-token", "tok 2", "upload-status", "500"});
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::ExtraCertificates = services.Authority().c_str();
    Start();
    VexoGlobals::PubPortalAccessToken = "tok 2";  // the secret store of the tests keeps nothing
    WhenModalTitled("PanelviaTV", [](QK_Wnd& details) {
        First(ViewsOf<QK_TextControl>(*details.Layer(0)))->SetValue("My Story");
        details.Layer(0)->SendMessage(MSG_OK);
    });
    Send(Msg::Publish);
    ASSERT_TRUE(WaitFor([&] { return !Window().Outward().Busy(); }));
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Failed to publish project Untitled.plix"));
    EXPECT_THAT(fAlerts->LastLines(),
                ElementsAre("Failed to publish project Untitled.plix", "Server responded with unexpected data"));
}

TEST_F(SharingWindow, AStoryTooNarrowOrTooWideForAThumbnailOf1200PixelsIsPublishedWithOneAJpegHolds) {
    // The height follows from the width of 1200: 1200 * 9000 / 154 is 70129, which is brought down
    // to 65500, and the width shrinks with it to 65500 * 154 / 9000 = 1120.8, rounded to 1121. For
    // the flat story 1200 * 3 / 9000 is 0.4, which is raised to 1 while the width stays.
    const struct {
        int width, height;
        const char* thumbnail;
    } kStories[] = {
        // 1200 pixels wide, the thumbnail would be 70129 high; a JPEG is at most 65500.
        {154, 9000, "mjpeg,1121,65500\n"},
        // It would be less than a pixel high.
        {9000, 3, "mjpeg,1200,1\n"},
    };
    Services services({"valid-token", "tok 2"});
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::ExtraCertificates = services.Authority().c_str();
    Start();
    for (const auto& story : kStories) {
        SCOPED_TRACE(story.thumbnail);
        Doc()->SetShape(story.width, story.height);
        // Set anew for each story, so that every round starts signed in whatever the publish
        // before it left.
        VexoGlobals::PubPortalAccessToken = "tok 2";
        WhenModalTitled("PanelviaTV", [](QK_Wnd& details) {
            First(ViewsOf<QK_TextControl>(*details.Layer(0)))->SetValue("Tall");
            details.Layer(0)->SendMessage(MSG_OK);
        });
        Send(Msg::Publish);
        ASSERT_TRUE(WaitFor([&] { return !Window().Outward().Busy(); }));
        EXPECT_THAT(fAlerts->Take(), IsEmpty());
        // ImageMagick's usual policy refuses a picture this high.
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of",
                              "csv=p=0", services.Saved("thumbnail")})
                      .output,
                  story.thumbnail);
    }
}

TEST_F(SharingWindow, APortalThatAnswersWithoutEndIsCutOff) {
    // A reply is held whole in memory, so one that goes on and on must end the job before it takes all there is.
    Services services({"huge", "/redirect"});
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::ExtraCertificates = services.Authority().c_str();
    Start();
    // No dialog is answered in this test, as the job has to end on the oversized reply before it
    // asks the user anything.
    Send(Msg::Publish);
    ASSERT_TRUE(WaitFor([&] { return !Window().Outward().Busy(); }));
    EXPECT_THAT(fAlerts->LastLines(),
                ElementsAre("Failed to publish project Untitled.plix", "Maximum file size exceeded"));
}

TEST_F(SharingWindow, WithoutAddressesNothingIsSent) {
    Start();
    // Taking the alerts inside the loop shows that each command gives exactly one refusal of its
    // own, and the code in the message tells which command failed.
    for (const int code : {Msg::Publish, Msg::YouTubeUpload, Msg::FacebookUpload}) {
        Send(code);
        EXPECT_THAT(fAlerts->Take(), ElementsAre("This service is not set up.")) << code;
    }
    EXPECT_FALSE(Window().Outward().IsUploading());
}

TEST_F(SharingWindow, ASecondUploadIsRefusedWhileOneRuns) {
    // The check is answered as pending, which keeps the first upload running while the second is
    // tried.
    Services services({"fb-check", "pending"}, false);
    TestBrowser browser(true);
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::FacebookUploadServer = services.Url().c_str();
    QK_MovieWriter writer;
    const std::string movie = fHome.Path("Clip.mov");
    ASSERT_TRUE(WriteNumberedMovie(writer, movie, "QuickTime Movie", 320, 180, 8, 12));
    // The dialog is answered with a bare OK, so the movie to send has to come from this setting.
    VexoGlobals::PreviousExportedMovie = movie.c_str();
    Start();
    WhenModal([](QK_Wnd& dialog) {
        SaveScreenshot(&dialog, "video-upload");
        dialog.Layer(0)->SendMessage(MSG_OK);
    });
    Send(Msg::FacebookUpload);
    // True as soon as the command returns, without waiting, since the dialog has been answered
    // within it.
    ASSERT_TRUE(Window().Outward().IsUploading());
    ASSERT_TRUE(WaitFor([&] { return !browser.Opened().empty(); }));
    SaveScreenshot(Window().Outward().ProgressWindow(), "upload-progress");

    // No answer to a dialog is registered this time: the refusal must come before the upload
    // dialog would open.
    Send(Msg::FacebookUpload);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("There is a video upload in progress."));
    Send(Msg::CancelUpload);
    ASSERT_TRUE(WaitFor([&] { return !Window().Outward().IsUploading(); }));
    // Cancelling is the user's own wish, so it must end the upload without any alert.
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
}

TEST_F(SharingWindow, AnUploadThatTheServiceAnswersInWordsNotJsonIsReportedAsFailed) {
    // As a proxy in the way may answer: the status says done, but nothing says the video went up.
    Services services({"fb-reply", "<html>Signed in to the hotel's network</html>"}, false);
    TestBrowser browser;
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::FacebookUploadServer = services.Url().c_str();
    VexoGlobals::FacebookSite = "https://videos.example";
    QK_MovieWriter writer;
    const std::string movie = fHome.Path("Clip.mov");
    ASSERT_TRUE(WriteNumberedMovie(writer, movie, "QuickTime Movie", 320, 180, 8, 12));
    VexoGlobals::PreviousExportedMovie = movie.c_str();
    Start();
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    Send(Msg::FacebookUpload);
    ASSERT_TRUE(WaitFor([&] { return !Window().Outward().IsUploading(); }));
    // Shows that the video was really posted, so that the failure reported below comes from the
    // answer and not from an earlier step.
    EXPECT_THAT(services.Requests(), testing::Contains(HasSubstr("POST /me/videos")));
    EXPECT_THAT(fAlerts->LastLines(),
                ElementsAre("The video could not be uploaded due to a problem.", "The service returned an error.",
                            "Service error reported: \"The service's answer could not be read\""));
    // The sign-in page alone, not the service's page of the user's videos.
    EXPECT_THAT(browser.Opened(), ElementsAre(HasSubstr("/redirect?f=fbauth")));
}

/// How many requests of the update feed the stand-in has seen, on the path `feed`.
std::ptrdiff_t FeedRequests(const Services& services, const std::string& feed = "/redirect") {
    const std::vector<std::string> requests = services.Requests();
    // The space before the path and the query after it pin the whole path: "/redirect?f=update&"
    // counts, while "/redirect?f=fbauth" and "/updates/private?f=update&" do not.
    return std::ranges::count_if(
        requests, [&](const std::string& line) { return line.find(" " + feed + "?f=update&") != std::string::npos; });
}

/// The stand-in of the support host, with a feed that offers `version`.
Services UpdateServices(const TempDir& folder, const std::string& version) {
    const std::string feed = folder.Write(
        "feed.json", R"({"items": [{"version": ")" + version + R"(", "page": "https://example.org/page"}]})");
    return Services({"feed", feed}, false);
}

bool CheckForUpdatesIsEnabled() {
    bool enabled = false;
    ForEachCommand([&](const Command& command) {
        // A command without a condition counts as enabled. If no command handles the message the
        // result stays false, so a missing menu item fails the test too.
        if (command.Handles(Msg::CheckForUpdates))
            enabled = !command.fIsEnabled || command.fIsEnabled(AppHost::Current());
    });
    return enabled;
}

TEST_F(SharingWindow, NewVersionsAreLookedForAtLaunchOnlyWhenTheUserLetsIt) {
    const TempDir folder;
    Services services = UpdateServices(folder, "1.4");
    VexoGlobals::SupportServer = services.Url().c_str();
    // "Automatically check for updates" is unchecked until the user checks it.
    Start();
    // That nothing is asked cannot be waited for, so the program gets a second of real time, 20
    // rounds of 50 ms, and handles its events after each.
    for (int wait = 0; wait < 20; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Settle();
    }
    EXPECT_EQ(FeedRequests(services), 0);

    Relaunch();
    // Set between Relaunch and Start, because the check at launch depends on it.
    fApp->Prefs()->Set(kAutomaticUpdatesKey, true);
    Start();
    ASSERT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
    EXPECT_EQ(FeedRequests(services), 1);
    EXPECT_EQ(First(fAlerts->LastLines()), "A new version of this application is available.");
}

TEST_F(SharingWindow, CheckForUpdatesLooksNowAndSaysWhatItFound) {
    const TempDir folder;
    Services services = UpdateServices(folder, "1.4");
    VexoGlobals::SupportServer = services.Url().c_str();
    Start();
    ASSERT_TRUE(Doc());
    EXPECT_TRUE(CheckForUpdatesIsEnabled());
    Send(Msg::CheckForUpdates);
    // Take empties the list of alerts, but LastLines still has the text of the last one
    // afterwards, which the checks below rely on.
    ASSERT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
    EXPECT_EQ(FeedRequests(services), 1);
    EXPECT_THAT(fAlerts->LastLines(),
                ElementsAre("A new version of this application is available.", "Version 1.4 is available."));

    // Without a document the Help menu stays as it is.
    Send(Msg::Close);
    ASSERT_FALSE(Doc());
    EXPECT_TRUE(CheckForUpdatesIsEnabled());
    Send(Msg::CheckForUpdates);
    ASSERT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
    EXPECT_EQ(FeedRequests(services), 2);

    // An offer of 1.4 is new and one of 1.3 is not, so the test holds for a program version from
    // 1.3 up to, but not including, 1.4.
    Services upToDate = UpdateServices(folder, "1.3");
    Relaunch();
    VexoGlobals::SupportServer = upToDate.Url().c_str();
    Start();
    Send(Msg::CheckForUpdates);
    ASSERT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
    EXPECT_EQ(FeedRequests(upToDate), 1);
    EXPECT_EQ(First(fAlerts->LastLines()), "This application is up to date.");

    // The private feed, when the preference asks for it.
    Relaunch();
    fApp->Prefs()->Set(kPrivateUpdateFeedKey, true);
    Start();
    Send(Msg::CheckForUpdates);
    ASSERT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
    EXPECT_EQ(First(fAlerts->LastLines()), "This application is up to date.");
    // The request went to the private path, and the count of the ordinary feed has stayed at the 1
    // of the round before.
    EXPECT_EQ(FeedRequests(upToDate, "/updates/private"), 1);
    EXPECT_EQ(FeedRequests(upToDate), 1);

    // A feed that cannot be reached, and no feed at all.
    Relaunch();
    // Nothing answers at this address, so the alert must tell of a failed retrieval and not claim
    // that the program is up to date.
    VexoGlobals::SupportServer = RefusingAddress().c_str();
    Start();
    Send(Msg::CheckForUpdates);
    ASSERT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
    EXPECT_EQ(First(fAlerts->LastLines()), "The update information could not be retrieved.");
    Relaunch();
    VexoGlobals::SupportServer = "";
    Start();
    Send(Msg::CheckForUpdates);
    // Checked without waiting: the refusal has to be there when the command returns, as no request
    // is made.
    EXPECT_THAT(fAlerts->Take(), ElementsAre("This service is not set up."));
}

}  // namespace

// The job signs in on its own thread, while the user may go on saving the story, and each save writes the settings,
// the stored token among them.
TEST_F(SharingWindow, SavingTheStoryWhileAPublishSignsInKeepsTheNewToken) {
    // The slow reply for the series names stretches the time between the sign-in and the details,
    // in which the saves below have to fall.
    Services services({"slow", "/portal/api/getUserSeriesNames.json"});
    VexoGlobals::SupportServer = services.Url().c_str();
    VexoGlobals::ExtraCertificates = services.Authority().c_str();
    Start();
    const std::string story = fHome.Path("Story.plix");
    // Gives the story a path, so that the later saves go to this file without a file dialog.
    fFileDialogs.WillChoose({story});
    Send(Msg::SaveAs);
    ASSERT_EQ(std::string(Doc()->Path()), story);

    // Together they mark the time of interest: signedIn is set once the login is confirmed, asked
    // once the details open. The saves happen while the first is true and the second is not.
    bool signedIn = false, asked = false;
    WhenModalTitled("PanelviaTV Login", [&](QK_Wnd& login) {
        std::vector<QK_TextControl*> fields = ViewsOf<QK_TextControl>(*login.Layer(0));
        fields[0]->SetValue("ann@example.org");
        fields[1]->SetValue("s3cret pass");
        WhenModalTitled("PanelviaTV", [&](QK_Wnd& details) {
            asked = true;
            ViewsOf<QK_TextControl>(*details.Layer(0))[0]->SetValue("My Story");
            details.Layer(0)->SendMessage(MSG_OK);
        });
        login.Layer(0)->SendMessage(MSG_OK);
        signedIn = true;
    });
    Send(Msg::Publish);
    int saves = 0;
    // Between the sign-in and the details, the job saves the token and waits for the series.
    ASSERT_TRUE(WaitFor([&] {
        if (signedIn && !asked) {
            // Marks the story as changed before each save, so that there is something to write
            // every time.
            Doc()->SetDirty();
            Send(Msg::Save);
            ++saves;
        }
        // WaitFor calls this again and again, so besides testing for the end, each call within the
        // marked time makes one more save.
        return !Window().Outward().Busy();
    }));
    EXPECT_TRUE(asked);
    // Saved while the job held the new token, which the thread sanitizer sees.
    EXPECT_GT(saves, 0);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    // The token given at the sign-in must be the one left; a save that put the old settings back
    // would lose it.
    EXPECT_EQ(VexoGlobals::PubPortalAccessToken, "tok/1 +");
    EXPECT_TRUE(std::filesystem::exists(services.Saved("zipfile")));
}
