/*
 * Runs whole uploads to Facebook and YouTube against a local server and a scripted browser, and
 * checks what was sent and how each upload ended. Configure points the uploader at the server, and
 * Run starts it and serves the main thread until the Receiver has its DONE message. The server's
 * options choose the reply that makes a case fail. Polling limits, the idle time and the stored
 * YouTube sign-in outlast a single upload, so tests reset them. The last test calls the YouTube
 * and loopback helpers directly, without a server.
 */
#include <gmock/gmock.h>

#include <deque>
#include <filesystem>

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/thread/main_thread.h"
#include "engine/engine_host.h"
#include "platform/secret_store.h"
#include "portable/nano/json_document.h"
#include "publish/upload/background_transfer.h"
#include "publish/upload/facebook_uploader.h"
#include "publish/upload/qk_uploader.h"
#include "publish/upload/upload_replies.h"
#include "publish/upload/youtube_uploader.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/publish/support/answered_alerts.h"
#include "tests/publish/support/services.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr int kCode = 3194;

/// Keeps the uploader's messages as the main window would get them.
class Receiver : public QK_Handler {
public:
    // DONE wins over progress, and any other message changes only fFrom. Endings are counted
    // rather than flagged, so that an upload that ends twice shows as 2.
    void HandleMessage(QK_Message* message) override {
        if (message->GetBool("DONE")) {
            ++fDone;
            fErrorCode = message->GetOr("ERRORCODE", 0);
            fError = message->GetString("ERROR");
            fURL = message->GetString("URL");
        } else if (message->HasKey("BYTESDONE")) {
            fProgress.push_back(message->GetInt64("BYTESDONE"));
            fTotal = message->GetInt64("BYTESTOTAL");
        }
        void* uploader = nullptr;
        message->GetPtr("UPLOADER", &uploader);
        fFrom = uploader;
    }
    int fDone = 0;
    int fErrorCode = 0;
    std::string fError, fURL;
    std::vector<long long> fProgress;
    long long fTotal = 0;
    void* fFrom = nullptr;
};

// Each byte is computed from its position, so a piece that is lost, repeated or out of place shows
// in a comparison: byte 0 is 0x00 and byte 1 is 0xBB. The content is the same on every run, and a
// size of 0 gives an empty file.
std::string Movie(const TempDir& folder, const std::string& name, size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return folder.Write(name, bytes);
}

class Uploading : public testing::Test {
protected:
    // The polling values are static and so shared by every test in the program. Here the first
    // becomes 50 milliseconds and the limit 20 seconds; TearDown puts the defaults back.
    void SetUp() override {
        FacebookUploader::gPolling = {std::chrono::milliseconds(50), std::chrono::milliseconds(20000)};
    }
    void TearDown() override {
        FacebookUploader::gPolling = {};
        // A sign-in left in the store would make the next YouTube test ask the user instead of
        // opening the browser.
        SecretStore::Remove("Panelvia: YouTube Login");
    }

    // May be called again on the same uploader, but it sets only the values named here: others,
    // such as keepPrivate and bringToFront, keep what an earlier upload had. Call it after the
    // server has started, since the addresses contain its port. The title holds "&" and quotes so
    // that escaping in addresses, JSON and headers is put to work.
    void Configure(const char* service, const Services& services, const std::string& movie) {
        fUploader.fConfig.service = service;
        fUploader.fConfig.title = "A story & its \"title\"";
        fUploader.fConfig.description = "Created with Panelvia";
        fUploader.fConfig.keywords = "Panelvia, animation";
        fUploader.fConfig.movie = movie.c_str();
        fUploader.fConfig.messageCode = kCode;
        fUploader.fConfig.messageHandler = &fReceiver;
        UploadServers& servers = fUploader.fServers;
        servers.redirectServer = services.Url();
        servers.facebookUpload = services.Url();
        servers.facebookSite = "https://videos.example";
        servers.youTubeSignIn = services.Url("/o/auth");
        servers.youTubeToken = services.Url("/token");
        servers.youTubeRevoke = services.Url("/revoke");
        servers.youTubeUpload = services.Url();
        servers.youTubeSite = "https://tube.example";
        servers.youTubeScope = "upload-scope";
        // Compares the text and not the pointers. The same two fields carry a client's secret and
        // id for YouTube, but a product and an installation for Facebook, where they form the
        // state "PLIX_5C1F-UUID".
        if (std::string(service) == kQKUploadService_YouTube) {
            fUploader.fClientSecretOrProduct = "secret-1";
            fUploader.fClientIdOrInstallation = "client-1";
            fUploader.fClientName = "Panelvia";
        } else {
            fUploader.fClientSecretOrProduct = "PLIX";
            fUploader.fClientIdOrInstallation = "5C1F-UUID";
        }
    }
    /// Starts the upload and serves the main thread until its DONE.
    void Run() {
        // Where Upload refuses, the assertion leaves only Run, and the test goes on to its own
        // checks. A test that expects a refusal calls Upload itself.
        ASSERT_EQ(fUploader.Upload(), 0);
        EXPECT_TRUE(ServeMainThreadUntil([&] { return fReceiver.fDone > 0; })) << "The upload did not end";
        fUploader.DisposeNativeUploader();
    }
    // Cuts each line at its second blank, which leaves method and address: "POST /token 120"
    // becomes "POST /token". A line without a second blank stays whole.
    static std::vector<std::string> Paths(const Services& services) {
        std::vector<std::string> paths;
        for (const std::string& line : services.Requests())
            paths.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
        return paths;
    }

    OpenMainThreadQueue fQueue;
    AnsweredAlerts fHost;
    TempDir fFolder;
    Receiver fReceiver;
    // Declared last and so destroyed first, while the receiver that it points to, the movie's
    // folder and the queue still exist.
    QK_Uploader fUploader;
};

// Follows one upload from the browser's visit over the polling to the streamed body. The quote in
// the file's name would end the quoted filename in the part's header, so the name must arrive
// without it.
TEST_F(Uploading, FacebookSignsInThroughTheBrowserAndStreamsTheMovie) {
    Services services({}, false);
    TestBrowser browser;
    const std::string movie = Movie(fFolder, "clip.m\"4v", 3 << 20);
    Configure(kQKUploadService_Facebook, services, movie);
    // The program comes back in front of the browser once, after the sign-in and before the movie goes out.
    std::size_t requestsWhenInFront = 0;
    int timesInFront = 0;
    // The hook refers to this test's locals, so it may run only while Run does. It notes how many
    // requests the server had seen by then.
    fUploader.fConfig.bringToFront = [&] {
        ++timesInFront;
        requestsWhenInFront = Paths(services).size();
    };
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    EXPECT_EQ(timesInFront, 1);
    EXPECT_EQ(fReceiver.fURL, "https://videos.example/me/videos");
    EXPECT_EQ(fReceiver.fFrom, &fUploader);
    EXPECT_THAT(browser.Opened(), ElementsAre(services.Url("/redirect?f=fbauth&state=PLIX_5C1F-UUID")));
    std::vector<std::string> paths = Paths(services);
    ASSERT_GE(paths.size(), 4u);
    EXPECT_THAT(paths, testing::Contains("GET /redirect?f=fbauth&state=PLIX_5C1F-UUID"));
    EXPECT_THAT(paths, testing::Contains("GET /redirect?f=fbcheck&state=PLIX_5C1F-UUID"));
    // The sign-in is cleared at the server just before the movie goes out. The hook therefore saw
    // every request but the last: with a visit, one check, the clear and the POST, it counts 3 of
    // 4.
    EXPECT_EQ(paths[paths.size() - 2], "GET /redirect?f=fbclear&state=PLIX_5C1F-UUID");
    EXPECT_EQ(requestsWhenInFront, paths.size() - 1);
    // The number of polls differs between runs, so the logs are compared as roads, where repeated
    // polls are one step.
    EXPECT_EQ(RoadOf(services.Requests()), RoadOf(RealWindowLog("facebook.log")));
    EXPECT_EQ(paths.back(),
              "POST /me/videos?title=A%20story%20%26%20its%20%22title%22&description=Created%20with%20Panelvia"
              "&access_token=fb%20token%261");

    // The body is the movie between the part's head and tail, byte for byte; the name's quote is gone.
    const std::string boundary = FacebookUploader::kBoundary;
    const std::string expected = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"video\"; filename=\"video.m4v\"\r\n\r\n" +
                                 ReadWholeFile(movie) + "\r\n--" + boundary + "--\r\n";
    // A plain truth check keeps a mismatch from printing two bodies of 3 MiB each.
    EXPECT_TRUE(ReadWholeFile(services.Saved("fb-body.bin")) == expected);
    EXPECT_THAT(ReadWholeFile(services.Saved("fb-query.json")), HasSubstr("\"access_token\": \"fb token&1\""));
    EXPECT_FALSE(fReceiver.fProgress.empty());
    // The total counts the whole body, with the part's head and tail, and so is larger than the
    // movie.
    EXPECT_EQ(fReceiver.fTotal, static_cast<long long>(expected.size()));
}

// One reply of the server and the ending it must lead to. The options are pairs for Services and
// must not be empty, since the YouTube test reads the first. Code 0 with an empty error is a
// success.
struct Outcome {
    const char* name;
    std::vector<std::string> options;
    int code;
    std::string error;
};

TEST_F(Uploading, FacebookFailuresEndWithTheirCodes) {
    // Code 3 stands for sign-ins that failed and code 6 for uploads that did. The error is the
    // service's own message where there is one, else the status line of a failed reply. A 2xx
    // status alone is not enough: the body must be a complete JSON object, or the upload counts as
    // failed.
    const Outcome outcomes[] = {
        {"rejected", {"fb-check", "rejected"}, 3, "The user said no"},
        {"rejected for no reason",
         {"fb-check-reply", R"({"status": "rejected", "reason": ""})"},
         3,
         "Unspecified Failure"},
        {"signed in without a token",
         {"fb-check-reply", R"({"status": "authenticated", "accessToken": ""})"},
         3,
         "Missing authentication token"},
        {"signed in with no token",
         {"fb-check-reply", R"({"status": "authenticated"})"},
         3,
         "Missing authentication token"},
        {"never signed in", {"fb-check", "pending"}, 3, "Timed Out"},
        {"service error", {"fb-reply", "{\"error\": {\"message\": \"Bad video\"}}"}, 6, "Bad video"},
        {"service error in words alone", {"fb-reply", R"({"error": "Bad video"})"}, 6, ""},
        {"bare status", {"fb-status", "500", "fb-reply", ""}, 6, "HTTP/1.1 500 Internal Server Error"},
        {"not JSON", {"fb-status", "502", "fb-reply", "<html>"}, 6, "HTTP/1.1 502 Bad Gateway"},
        // A page of something in the way, such as a proxy's, tells nothing of the video: it did not go up.
        {"done in words that are not JSON", {"fb-reply", "<html>Welcome</html>"}, 6, kUnreadableReply},
        {"done in no words", {"fb-reply", ""}, 6, kUnreadableReply},
        {"done in JSON that is not an object", {"fb-reply", "[{\"id\": \"1234\"}]"}, 6, kUnreadableReply},
        {"a reply too large to hold", {"huge", "/me/videos"}, 6, "Maximum file size exceeded"},
        // A reply that ends with its connection, its object cut short by a proxy or a network that gave up.
        {"done in an object cut short",
         {"framing", "unframed /me/videos", "fb-reply", R"({"id": "12)"},
         6,
         kUnreadableReply},
        {"done in an object whose end never came", {"framing", "short /me/videos"}, 6, "Transferred a partial file"},
        {"done in chunks", {"framing", "chunked /me/videos"}, 0, ""},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        // Only the sign-in that never comes should end before the browser's script has begun.
        const bool neverSignsIn = outcome.error == "Timed Out";
        FacebookUploader::gPolling.limit = std::chrono::milliseconds(neverSignsIn ? 300 : 20000);
        // The options are fixed when the server starts, so each case needs its own, and Configure
        // must then take up the new port.
        Services services(outcome.options, false);
        TestBrowser browser;
        fReceiver = {};
        Configure(kQKUploadService_Facebook, services, Movie(fFolder, "clip.mp4", 1000));
        Run();
        EXPECT_EQ(fReceiver.fDone, 1);
        EXPECT_EQ(fReceiver.fErrorCode, outcome.code);
        EXPECT_EQ(fReceiver.fError, outcome.error);
    }
}

TEST_F(Uploading, ASilentServiceTimesOutWithCode7) {
    // Static, so it is put back by hand below. That line is reached even when Run fails, for a
    // failed assertion in Run returns only to this test.
    BackgroundTransfer::gIdleSeconds = 1;
    Services services({"hang", "/me/videos"}, false);
    TestBrowser browser;
    Configure(kQKUploadService_Facebook, services, Movie(fFolder, "clip.mp4", 1000));
    Run();
    BackgroundTransfer::gIdleSeconds = 30;
    EXPECT_EQ(fReceiver.fErrorCode, kUploadTimedOut);
    EXPECT_THAT(fReceiver.fError, HasSubstr("Timeout"));
}

// Each refusal comes back from Upload itself, without a DONE message, and the last check shows
// that nothing was sent. An empty movie is refused just like a missing one.
TEST_F(Uploading, FacebookChecksItsValuesBeforeItStarts) {
    Services services({}, false);
    Configure(kQKUploadService_Facebook, services, Movie(fFolder, "empty.mp4", 0));
    EXPECT_EQ(fUploader.Upload(), kUploadNoData);
    Configure(kQKUploadService_Facebook, services, fFolder.Path("missing.mp4"));
    EXPECT_EQ(fUploader.Upload(), kUploadNoData);
    Configure(kQKUploadService_Facebook, services, Movie(fFolder, "clip.mp4", 10));
    fUploader.fServers.redirectServer.clear();
    EXPECT_EQ(fUploader.Upload(), kUploadMissingValue);
    // The redirect server is still empty from the step before, so this code also shows that the
    // service is checked ahead of the addresses. The same holds for the missing handler below.
    fUploader.fConfig.service = "elsewhere";
    EXPECT_EQ(fUploader.Upload(), kUploadBadConfig);
    fUploader.fConfig.service = kQKUploadService_Facebook;
    fUploader.fConfig.messageHandler = nullptr;
    EXPECT_EQ(fUploader.Upload(), kUploadBadConfig);
    EXPECT_THAT(services.Requests(), IsEmpty());
}

// Facebook's check stays pending and the browser is idle, so neither sign-in can complete before
// the cancel.
TEST_F(Uploading, CancelEndsEitherUploadOnceWithCode9) {
    for (const char* service : {kQKUploadService_Facebook, kQKUploadService_YouTube}) {
        SCOPED_TRACE(service);
        Services services({"fb-check", "pending"}, false);
        TestBrowser browser(true);
        fReceiver = {};
        Configure(service, services, Movie(fFolder, "clip.mp4", 1000));
        ASSERT_EQ(fUploader.Upload(), 0);
        // The opened page shows that the sign-in is under way, so the cancel meets a running
        // upload and not one about to start.
        ASSERT_TRUE(ServeMainThreadUntil([&] { return !browser.Opened().empty(); }));
        fUploader.CancelUpload();
        // The second cancel must change nothing. No task is run before the checks, so DONE has to
        // be delivered from within CancelUpload.
        fUploader.CancelUpload();
        EXPECT_EQ(fReceiver.fDone, 1);
        EXPECT_EQ(fReceiver.fErrorCode, kUploadCancelled);
        EXPECT_EQ(fReceiver.fError, "");
        // The request in flight has ended with the cancel, and what it queued is dropped.
        RunMainThreadTasks();
        fUploader.DisposeNativeUploader();
        // Counted again, since a late reply or the disposal could have sent a second DONE.
        EXPECT_EQ(fReceiver.fDone, 1);
    }
}

// The first upload signs in and stores the refresh token; the later ones start from that stored
// sign-in. The movie goes up in two steps: a POST with the metadata opens a session, and a PUT to
// the session's address carries the bytes.
TEST_F(Uploading, YouTubeSignsInAtTheLoopbackAndUploadsResumably) {
    Services services({}, false);
    TestBrowser browser;
    const std::string movie = Movie(fFolder, "clip.m4v", 5 << 20);
    Configure(kQKUploadService_YouTube, services, movie);
    fUploader.fConfig.keepPrivate = true;
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    EXPECT_EQ(fReceiver.fURL, "https://tube.example/my_videos");
    ASSERT_EQ(browser.Opened().size(), 1u);
    EXPECT_THAT(First(browser.Opened()), HasSubstr("code_challenge_method=S256"));
    EXPECT_THAT(Paths(services),
                ElementsAre(HasSubstr("GET /o/auth?client_id=client-1&redirect_uri=http%3A%2F%2F127"), "POST /token",
                            "POST /upload/youtube/v3/videos?uploadType=resumable&part=snippet,status",
                            "PUT /upload/session/1"));
    EXPECT_EQ(RoadOf(services.Requests()), RoadOf(RealWindowLog("youtube.log")));
    EXPECT_TRUE(ReadWholeFile(services.Saved("put.bin")) == ReadWholeFile(movie));
    nano::json_document meta;
    ASSERT_TRUE(meta.parse(ReadWholeFile(services.Saved("yt-meta.json"))));
    // Keywords are split at the commas alone, so the blank after a comma stays in the tag.
    EXPECT_EQ(meta.get("/snippet/tags[1]", ""), " animation");
    EXPECT_EQ(meta.get("/snippet/title", ""), "A story & its \"title\"");
    EXPECT_EQ(meta.get("/status/privacyStatus", ""), "private");
    EXPECT_EQ(SecretStore::Load("Panelvia: YouTube Login"), "refresh-1");
    // Here the progress counts the movie alone, as the PUT has nothing around it: 5 << 20 is
    // 5242880 bytes.
    EXPECT_EQ(fReceiver.fProgress.back(), 5 << 20);

    // With a stored sign-in the user chooses: Upload goes without the browser, Cancel stops, Switch Users signs in.
    fHost.fAnswers = {0, 1, 2};
    fReceiver = {};
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    EXPECT_EQ(browser.Opened().size(), 1u);
    // Cancel is answered before anything starts, so Upload returns the code itself and Run, which
    // expects 0, cannot be used.
    EXPECT_EQ(fUploader.Upload(), kUploadCancelled);
    fReceiver = {};
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    EXPECT_EQ(browser.Opened().size(), 2u);
    EXPECT_THAT(services.Requests(), testing::Contains(HasSubstr("POST /revoke")));
    // One alert for each upload with a stored sign-in; the very first had none and did not ask.
    EXPECT_EQ(fHost.fAlerts.size(), 3u);
}

TEST_F(Uploading, YouTubeRefusalsAndFailuresEndWithTheirCodes) {
    // A 403 counts as a refusal, code 3 like a failed sign-in, while a 500 gives 6. Unlike
    // Facebook's, an error given as a bare string is passed on as the message. Where the reply
    // explains nothing, the error is the status line, even "HTTP/1.1 200 OK" for a session without
    // an address.
    const Outcome outcomes[] = {
        {"refused", {"yt-status", "403"}, 3, "The channel may not upload"},
        {"failed", {"yt-status", "500"}, 6, "The channel may not upload"},
        {"no session address", {"yt-session", " "}, 6, "HTTP/1.1 200 OK"},
        {"sent, in words that are not JSON", {"yt-reply", "<html>Welcome</html>"}, 6, kUnreadableReply},
        {"sent, in no words", {"yt-reply", ""}, 6, kUnreadableReply},
        {"sent, in an object cut short",
         {"framing", "unframed /upload/session", "yt-reply", R"({"id": "vi)"},
         6,
         kUnreadableReply},
        {"sent, in an object whose end never came",
         {"framing", "short /upload/session"},
         6,
         "Transferred a partial file"},
        {"sent, in chunks", {"framing", "chunked /upload"}, 0, ""},
        // A finished upload is answered with the video; an error in a 2xx answer means that none was made.
        {"sent, answered with an error",
         {"yt-reply", R"({"error": {"code": 400, "message": "The video is too long"}})"},
         6,
         "The video is too long"},
        {"sent, answered with an error in words", {"yt-reply", R"({"error": "backendError"})"}, 6, "backendError"},
        {"sent, answered with an error of no words", {"yt-reply", R"({"error": {"code": 500}})"}, 6, kUnexplainedError},
        // The sign-in service's own words for a code or a stored sign-in that it no longer takes.
        {"grant described",
         {"yt-token-reply", R"({"error":"invalid_grant","error_description":"Bad grant"})"},
         3,
         "Bad grant"},
        {"grant named", {"yt-token-reply", R"({"error": "invalid_grant"})"}, 3, "invalid_grant"},
        {"grant unexplained", {"yt-token-reply", "<html>"}, 3, "HTTP/1.1 400 Bad Request"},
        // A token that would end the header line it travels in, and begin another.
        {"token with a line break",
         {"yt-access-token", "ya-1\r\nX-Injected: 1"},
         3,
         "The sign-in service sent an access token that cannot be used"},
        {"token with a blank",
         {"yt-access-token", "ya 1"},
         3,
         "The sign-in service sent an access token that cannot be used"},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        Services services(outcome.options, false);
        TestBrowser browser;
        fReceiver = {};
        // Cases that get past the sign-in may leave a refresh token. The next would then raise the
        // alert, which without a scripted answer gets 1, Cancel, and Upload would refuse to start.
        SecretStore::Remove("Panelvia: YouTube Login");
        Configure(kQKUploadService_YouTube, services, Movie(fFolder, "clip.mp4", 1000));
        Run();
        EXPECT_EQ(fReceiver.fErrorCode, outcome.code);
        EXPECT_EQ(fReceiver.fError, outcome.error);
        // A token with a blank or a line break must be caught before it goes into a header, so the
        // requests end with the one that fetched it.
        if (outcome.options[0] == "yt-access-token") {
            EXPECT_THAT(Paths(services), ElementsAre(HasSubstr("GET /o/auth"), "POST /token"));
        }
    }
}

TEST_F(Uploading, YouTubeGetsTheMovieTypeOfTheExtension) {
    Services services({}, false);
    TestBrowser browser;
    const struct {
        const char* name;
        const char* type;
    } movies[] = {
        {"clip.mp4", "video/mp4"},
        {"clip.M4V", "video/x-m4v"},
        {"clip.mov", "video/quicktime"},
        {"clip", "video/mp4"},
    };
    std::string expected;
    // The extension is matched without regard to case, so "clip.M4V" is video/x-m4v, and a name
    // without one falls back to video/mp4. All movies go to one server, whose log of types grows
    // by a POST and a PUT line for each.
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.name);
        fReceiver = {};
        // From the second movie on, the stored sign-in is taken.
        fHost.fAnswers = {0};
        // The answer is assigned and not added: the first movie raises no alert and leaves its 0
        // unused, which would otherwise pile up.
        Configure(kQKUploadService_YouTube, services, Movie(fFolder, movie.name, 1000));
        Run();
        EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
        expected += "POST " + std::string(movie.type) + " application/json; charset=UTF-8\nPUT - " + movie.type + "\n";
    }
    EXPECT_EQ(ReadWholeFile(services.Saved("yt-types.txt")), expected);
}

// The window names the video after the movie's file, whose name may be in an older encoding than UTF-8, which both
// services take alone.
TEST_F(Uploading, EitherServiceGetsTheTitleInUtf8AnyFileNameHolds) {
    Services services({}, false);
    TestBrowser browser;
    // Octal escapes end after three digits. Written in hex, the second one would take in the "e"
    // that follows, as that is a hex digit too.
    const std::string latin1 = "Gr\374\337e";  // "Grüße", one byte a letter
    const std::string movie = Movie(fFolder, latin1 + ".mp4", 1000);
    // After the two bytes that are not UTF-8 come a control character and a valid three-byte
    // character, which both have to arrive unchanged.
    const QK_String title = (latin1 + " \x01 \xE2\x98\x83").c_str();
    Configure(kQKUploadService_YouTube, services, movie);
    fUploader.fConfig.title = title;
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    // Python is a strict, independent reader: its JSON parser refuses a raw control character
    // within a string, so the 0x01 must have been sent escaped.
    const ProgramResult read =
        RunProgram({"python3", "-c",
                    "import json, sys\n"
                    "title = json.load(open(sys.argv[1], encoding='utf-8'))['snippet']['title']\n"
                    "sys.stdout.buffer.write(title.encode())",
                    services.Saved("yt-meta.json")});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.output, "Gr\uFFFD\uFFFDe \x01 \u2603");

    fReceiver = {};
    Configure(kQKUploadService_Facebook, services, movie);
    fUploader.fConfig.title = title;
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    // The same title in an address: each replaced byte is U+FFFD, whose UTF-8 form is EF BF BD,
    // and the snowman keeps its own three bytes.
    EXPECT_THAT(Paths(services).back(), HasSubstr("?title=Gr%EF%BF%BD%EF%BF%BDe%20%01%20%E2%98%83&"));
}

TEST_F(Uploading, ATitleOfEveryByteReachesEitherServiceAsUtf8ThatPythonReads) {
    Services services({}, false);
    TestBrowser browser;
    const std::string movie = Movie(fFolder, "film.mp4", 1000);
    // Zero is left out because the title is handed over as a C string, which it would end.
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += char(byte);
    // What a strict reader makes of it: every byte below 0x80 as it is, each one above as U+FFFD, for none of them
    // begins a character that the next byte completes.
    std::string expected = bytes.substr(0, 0x7F);
    for (int byte = 0x80; byte < 256; ++byte)
        expected += "\uFFFD";
    // With "y" the title is read from the metadata's JSON, otherwise from the query of a request
    // line. The line is split at blanks, so an unescaped blank in the address would cut the title
    // short, and the strict decoding fails on anything that is not UTF-8.
    const std::string python =
        "import json, sys, urllib.parse\n"
        "s = open(sys.argv[1], 'rb').read()\n"
        "title = json.loads(s.decode('utf-8'))['snippet']['title'] if sys.argv[2] == 'y' else "
        "urllib.parse.parse_qs(urllib.parse.urlsplit(s.decode('ascii').split(' ')[1]).query, strict_parsing="
        "True, encoding='utf-8', errors='strict')['title'][0]\n"
        "sys.stdout.buffer.write(title.encode())";
    Configure(kQKUploadService_YouTube, services, movie);
    fUploader.fConfig.title = bytes.c_str();
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    const ProgramResult youTube = RunProgram({"python3", "-c", python, services.Saved("yt-meta.json"), "y"});
    EXPECT_EQ(youTube.status, 0) << youTube.output;
    EXPECT_TRUE(youTube.output == expected) << youTube.output;

    fReceiver = {};
    Configure(kQKUploadService_Facebook, services, movie);
    fUploader.fConfig.title = bytes.c_str();
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, 0) << fReceiver.fError;
    const TempDir scratch;
    // The upload is the last request of the run, and its address carries the title.
    const std::string path = scratch.Write("request.txt", Last(Paths(services)));
    const ProgramResult facebook = RunProgram({"python3", "-c", python, path, "f"});
    EXPECT_EQ(facebook.status, 0) << facebook.output;
    EXPECT_TRUE(facebook.output == expected) << facebook.output;
}

// For YouTube a missing file is no refusal by Upload, which returns 0 here as Run demands. The
// code comes with the DONE message instead.
TEST_F(Uploading, AnUnreadableMovieGivesCode1) {
    Services services({}, false);
    TestBrowser browser;
    Configure(kQKUploadService_YouTube, services, fFolder.Path("gone.mp4"));
    Run();
    EXPECT_EQ(fReceiver.fErrorCode, kUploadNoData);
}

// The type passed in is the fallback for a name without an extension.
TEST(YouTubeValues, TagsTypesAndChallenge) {
    EXPECT_THAT(YouTubeUploader::Tags("Panelvia, animation"), ElementsAre("Panelvia", " animation"));
    EXPECT_THAT(YouTubeUploader::Tags("one"), ElementsAre("one"));
    EXPECT_EQ(YouTubeUploader::MIMETypeForFilename("movie", "video/mp4"), "video/mp4");
    EXPECT_EQ(YouTubeUploader::MIMETypeForFilename("movie.mov", "video/mp4"), "video/quicktime");
    // A plus has to become a blank before the percent codes are decoded: "b+c%2B" is "b c+", and
    // in the other order the last plus would be lost. A name without "=" has an empty value, and
    // an empty name is kept as a key.
    const LoopbackRedirect::Query query = LoopbackRedirect::ParseQuery("code=a%2Fb+c%2B&state=x&empty&=v");
    EXPECT_EQ(query, (LoopbackRedirect::Query{{"code", "a/b c+"}, {"state", "x"}, {"empty", ""}, {"", "v"}}));
    // The example of the PKCE standard.
    EXPECT_EQ(YouTubeUploader::CodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

}  // namespace
