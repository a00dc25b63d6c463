#include <gmock/gmock.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "base/io/app_paths.h"
#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/main_thread.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "publish/http/http_request.h"
#include "publish/portal/left_publish_folders.h"
#include "publish/portal/publish_task.h"
#include "publish/portal/publishing_portal.h"
#include "publish/portal/task_notifications.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/engine/support/documents.h"
#include "tests/publish/support/services.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr const char* kUser = "ann@example.org";
constexpr const char* kPassword = "s3cret pass";

/// Answers the job as a user would, from a script, on the job's own thread.
class ScriptedUser : public PublishingPortalDelegate {
public:
    struct Report {
        int code;
        int cause;
        std::string reason;
    };

    const char* publishingPortalURL() override { return fPortalURL.empty() ? nullptr : fPortalURL.c_str(); }
    bool authenticate(PublishingPortal* portal, QK_HTTPRequest* request) override {
        ++fLogins;
        if (fPasswords.empty())
            return false;
        const std::string password = fPasswords.front();
        fPasswords.pop_front();
        return portal->setCredentials(kUser, password.c_str(), request, nullptr);
    }
    bool accessToken(QK_String& token) override {
        token = fToken.c_str();
        return true;
    }
    void saveAccessToken(const char* token) override {
        fToken = token;
        fSavedTokens.push_back(token);
    }
    bool htmlExport(VexoDoc*, const char* folder, QK_Error** error) override {
        struct stat status {};
        ::stat(std::filesystem::path(folder).parent_path().c_str(), &status);
        fTempMode = status.st_mode & 0777;
        fTempFolder = std::filesystem::path(folder).parent_path();
        if (fCancelDuring == "export")
            fQueue->cancelIfListed(fJob);
        if (fExportRunsOutOfMemory)
            throw std::bad_alloc();
        if (fFailExport) {
            *error = QK_Error::errorWithCodeAndReason(-1, "The disk is full", "QKErrorDomain");
            return false;
        }
        std::filesystem::create_directories(std::string(folder) + "/pvplayer");
        WriteFile(std::string(folder) + "/index.html", "<html>story</html>");
        WriteFile(std::string(folder) + "/pvplayer/player.js", "var story = 1;");
        for (int i = 0; i < fPipes; ++i)
            ::mkfifo((std::string(folder) + "/pvplayer/stream" + std::to_string(i)).c_str(), 0644);
        for (int i = 0; i < fLargeMedia; ++i)
            WriteNoise(std::string(folder) + "/pvplayer/media" + std::to_string(i) + ".bin", kLargeMediaBytes);
        fExported = true;
        return true;
    }
    void thumbnail(VexoDoc*, const char* path, int frame) override {
        fThumbnailFrame = frame;
        if (!fFailThumbnail)
            WriteFile(path, "JPEG of frame " + std::to_string(frame));
    }
    int details(VexoDoc*, const std::vector<QK_String>& names, QK_String& name, QK_String& series, QK_String& synopsis,
                int& frame) override {
        fSeriesOffered.emplace_back();
        for (const QK_String& each : names)
            fSeriesOffered.back().push_back(each.Std());
        fNameOffered = name.Std();
        fFrameOffered = frame;
        if (fCancelDuring == "details")
            fQueue->cancelIfListed(fJob);
        if (fWhileDeciding)
            fWhileDeciding();
        if (fDetailAnswers.empty())
            return 0;
        const int answer = fDetailAnswers.front();
        fDetailAnswers.pop_front();
        name = "My Story & more";
        series = "Beta";
        synopsis = "Two pages.";
        frame = 3;
        return answer;
    }
    void reportError(VexoDoc*, QK_Error* error) override {
        const QK_Error* cause = error->fUnderlyingError.get();
        std::lock_guard lock(fMutex);
        fReports.push_back({error->fCode, cause ? cause->fCode : 0, cause ? cause->fReason.Std() : ""});
    }

    /// Bytes that deflate cannot shrink, as a story's movies and sounds are.
    static void WriteNoise(const std::string& path, size_t bytes) {
        std::string noise(bytes, '\0');
        uint64_t state = 0x9E3779B97F4A7C15ull + bytes;
        for (char& byte : noise) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = char(state >> 24);
        }
        WriteFile(path, noise);
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    std::vector<int> Causes() {
        std::lock_guard lock(fMutex);
        std::vector<int> causes;
        for (const Report& report : fReports)
            causes.push_back(report.cause);
        return causes;
    }

    std::string fPortalURL;
    std::string fToken;
    std::deque<std::string> fPasswords{kPassword};
    bool fExportRunsOutOfMemory = false;
    std::deque<int> fDetailAnswers{1};
    bool fFailExport = false;
    bool fFailThumbnail = false;
    int fPipes = 0;       ///< pipes that the export leaves, which no archive can hold
    int fLargeMedia = 0;  ///< files of kLargeMediaBytes that the export adds
    static constexpr size_t kLargeMediaBytes = 4 << 20;
    std::atomic<bool> fExported = false;  ///< set once the export is written, and fTempFolder with it
    std::string fCancelDuring;
    std::function<void()> fWhileDeciding;  ///< what happens while the user reads the details
    QK_OperationQueue* fQueue = nullptr;
    /// Set as the job is made, before it runs.
    std::atomic<const QK_Operation*> fJob = nullptr;

    int fLogins = 0;
    std::vector<std::string> fSavedTokens;
    std::vector<std::vector<std::string>> fSeriesOffered;
    std::string fNameOffered;
    int fFrameOffered = -1;
    int fThumbnailFrame = -1;
    mode_t fTempMode = 0;
    std::filesystem::path fTempFolder;
    std::mutex fMutex;
    std::vector<Report> fReports;
};

/// Hears the task notifications on the main thread.
class TaskObserver : public QK_Handler {
public:
    TaskObserver() {
        for (const int code : {kNotifyTaskStarted, kNotifyTaskProgress, kNotifyTaskCompleted})
            QK_NotificationCenter::SharedCenter()->AddObserver(this, code);
    }
    ~TaskObserver() override { QK_NotificationCenter::SharedCenter()->RemoveObserver(this); }
    void HandleMessage(QK_Message* message) override {
        fCodes.push_back(message->fWhat);
        if (message->fWhat == kNotifyTaskProgress)
            fPercents.push_back(message->GetFloat("percent"));
        if (message->fWhat == kNotifyTaskCompleted)
            fStatus = message->GetString("status");
        void* job = nullptr;
        message->GetPtr("identifier", &job);
        fJob = static_cast<const QK_Operation*>(job);
        if (message->fWhat == kNotifyTaskStarted && fTell)
            *fTell = fJob;
    }
    bool Ended() const { return !fCodes.empty() && fCodes.back() == kNotifyTaskCompleted; }

    std::vector<int> fCodes;
    std::vector<float> fPercents;
    std::string fStatus;
    const QK_Operation* fJob = nullptr;
    std::atomic<const QK_Operation*>* fTell = nullptr;  ///< learns of each job as it is made
};

class Publishing : public testing::Test {
protected:
    /// Publishes a two-page story, named Story.plix unless told, at frame 5 through the stand-in, and waits for the
    /// job's end.
    void Publish(Services& services, std::string redirect = "", const char* name = "Story.plix") {
        PublishingPortal portal(&fUser, redirect.empty() ? services.Url() : redirect);
        fUser.fQueue = &portal.Queue();
        std::unique_ptr<VexoDoc> doc = NewStory(2);
        doc->SetName(name);
        doc->SetEndFrame(48);
        doc->SetCurFrame(5, false);
        QK_Error* error = nullptr;
        ASSERT_TRUE(portal.publish(doc.get(), &error));
        WaitServingMainThread([&] { return !portal.busy(); });
        EXPECT_TRUE(fObserver.Ended());
    }
    std::vector<std::string> Paths(const Services& services) {
        std::vector<std::string> paths;
        for (const std::string& line : services.Requests())
            paths.push_back(line.substr(0, line.rfind(' ')));
        return paths;
    }

    void SetUp() override { fObserver.fTell = &fUser.fJob; }

    OpenMainThreadQueue fQueue;
    ScriptedUser fUser;
    TaskObserver fObserver;
};

TEST_F(Publishing, SendsTheStoryInTheOrderOfTheSignIn) {
    Services services;
    Publish(services);
    EXPECT_THAT(
        Paths(services),
        ElementsAre("GET /redirect?f=portal&version=1 -", "GET /portal/api/requestAccessToken.json -",
                    "GET /portal/api/requestAccessToken.json auth",
                    "GET /portal/api/getUserSeriesNames.json/user%401?access_token=tok%2F1%20%2B -",
                    "POST /portal/api/uploadSubmission.json -", "GET /portal/api/getSubmission.json/sub%207 -"));
    EXPECT_EQ(fUser.fLogins, 1);
    EXPECT_THAT(fUser.fSavedTokens, ElementsAre("tok/1 +"));
    EXPECT_THAT(fUser.fSeriesOffered, ElementsAre(ElementsAre("Alpha", "Beta", "Gamma")));
    EXPECT_EQ(fUser.fNameOffered, "Story");
    EXPECT_EQ(fUser.fFrameOffered, 5);
    EXPECT_EQ(fUser.fThumbnailFrame, 3);
    EXPECT_THAT(fUser.fReports, IsEmpty());

    // The archive holds the story's folder and nothing else, and every tool can read it.
    const std::string zip = services.Saved("zipfile");
    EXPECT_EQ(RunProgram({"unzip", "-tq", zip}).status, 0);
    const ProgramResult listing = RunProgram({"unzip", "-Z1", zip});
    std::istringstream names(listing.output);
    int count = 0;
    for (std::string name; std::getline(names, name); ++count)
        EXPECT_TRUE(name.starts_with("Story/")) << name;
    EXPECT_EQ(count, 5);  // the folder, index.html, pvplayer/, its script and the thumbnail
    EXPECT_THAT(listing.output, HasSubstr("Story/thumbnail.jpg"));
    EXPECT_EQ(ReadWholeFile(services.Saved("thumbnail")), "JPEG of frame 3");
    EXPECT_THAT(ReadWholeFile(services.Saved("fields.json")),
                HasSubstr(R"("access_token": "tok/1 +", "name": "My Story & more", "filename": "Story", )"
                          R"("series": "Beta", "synopsis": "Two pages.")"));

    // Progress runs to the end; the folder was the user's alone and is gone.
    EXPECT_EQ(fObserver.fCodes.front(), kNotifyTaskStarted);
    EXPECT_TRUE(std::ranges::is_sorted(fObserver.fPercents));
    EXPECT_GE(fObserver.fPercents.back(), 0.99f);
    EXPECT_EQ(fUser.fTempMode, 0700u);
    EXPECT_FALSE(std::filesystem::exists(fUser.fTempFolder));
}

TEST_F(Publishing, ANameWithBackslashesIsOneFolderOfTheArchive) {
    Services services;
    Publish(services, "", "..\\..\\evil.plix");
    EXPECT_THAT(fUser.fReports, IsEmpty());
    const ProgramResult listing = RunProgram({"unzip", "-Z1", services.Saved("zipfile")});
    ASSERT_EQ(listing.status, 0);
    std::istringstream names(listing.output);
    int count = 0;
    for (std::string name; std::getline(names, name); ++count)
        EXPECT_TRUE(name.starts_with(".._.._evil/") && name.find('\\') == std::string::npos) << name;
    EXPECT_EQ(count, 5);
    EXPECT_THAT(ReadWholeFile(services.Saved("fields.json")), HasSubstr(R"("filename": ".._.._evil")"));
}

TEST_F(Publishing, AValidStoredTokenNeedsNoLogin) {
    Services services({"valid-token", "kept"});
    fUser.fToken = "kept";
    Publish(services);
    EXPECT_EQ(fUser.fLogins, 0);
    EXPECT_THAT(Paths(services)[1], "GET /portal/api/validateAccessToken.json?access_token=kept -");
    EXPECT_THAT(Paths(services)[2], HasSubstr("getUserSeriesNames"));
    EXPECT_TRUE(std::filesystem::exists(services.Saved("zipfile")));
}

TEST_F(Publishing, SwitchUserSignsInAgainAndOffersTheNewUsersSeries) {
    Services services({"valid-token", "kept"});
    fUser.fToken = "kept";
    fUser.fDetailAnswers = {2, 1};
    Publish(services);
    EXPECT_THAT(fUser.fSavedTokens, ElementsAre("", "tok/1 +"));
    EXPECT_EQ(fUser.fLogins, 1);
    EXPECT_EQ(fUser.fSeriesOffered.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(services.Saved("zipfile")));
}

struct Failure {
    const char* name;
    std::vector<std::string> options;
    std::deque<std::string> passwords;
    std::vector<int> causes;  ///< of the reports, in order
    std::string reason;       ///< of the last report
    bool uploaded;
};

TEST_F(Publishing, EachFailureEndsInItsReport) {
    const std::string unexpected = "Server responded with unexpected data";
    const Failure failures[] = {
        {"server error", {"upload-status", "500"}, {kPassword}, {-1}, unexpected, true},
        {"no submission id", {"upload-reply", "{\"id\": 1}"}, {kPassword}, {-1}, unexpected, true},
        {"reply not JSON", {"json-type", "text/html"}, {kPassword}, {-1}, unexpected, false},
        {"token service down", {"token-status", "503"}, {kPassword}, {-1}, unexpected, false},
        {"redirect to http", {"portal", "http://127.0.0.1:1/portal"}, {kPassword}, {-1}, unexpected, false},
        {"redirect to two words", {"portal", "https://a b"}, {kPassword}, {-1}, unexpected, false},
        {"redirect refused", {"redirect-status", "404"}, {kPassword}, {-1}, unexpected, false},
        {"three wrong logins", {}, {"a", "b", "c", kPassword}, {-18, -18, -18, -17}, "user cancelled", false},
        {"login cancelled", {}, {}, {-17}, "user cancelled", false},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        Services services(failure.options);
        fUser.fReports.clear();
        fUser.fPasswords = failure.passwords;
        fUser.fDetailAnswers = {1};
        Publish(services);
        EXPECT_EQ(fUser.Causes(), failure.causes);
        ASSERT_FALSE(fUser.fReports.empty());
        EXPECT_EQ(fUser.fReports.back().code, -1);
        EXPECT_EQ(fUser.fReports.back().reason, failure.reason);
        EXPECT_EQ(std::filesystem::exists(services.Saved("zipfile")), failure.uploaded);
        // A password goes nowhere but to the portal's token request.
        for (const std::string& line : services.Requests())
            EXPECT_TRUE(line.find(" auth ") == std::string::npos ||
                        line.starts_with("GET /portal/api/requestAccessToken.json"))
                << line;
    }
}

// A token that the portal stops taking while the story is made ready (it expired, or the user signed out elsewhere)
// has the user sign in again, and the story is sent with the new one; a sign-in refused again is told in words.
TEST_F(Publishing, AnUploadRefusedForItsSignInSignsInAgain) {
    {
        Services services({"valid-token", "kept", "upload-refusals", "1"});
        fUser.fToken = "kept";
        Publish(services);
        EXPECT_EQ(fUser.fLogins, 1);
        EXPECT_THAT(fUser.fSavedTokens, ElementsAre("", "tok/1 +"));
        EXPECT_THAT(fUser.fReports, IsEmpty());
        EXPECT_THAT(ReadWholeFile(services.Saved("fields.json")), HasSubstr(R"("access_token": "tok/1 +")"));
        EXPECT_EQ(RunProgram({"unzip", "-tq", services.Saved("zipfile")}).status, 0);
        EXPECT_FALSE(std::filesystem::exists(fUser.fTempFolder));
    }
    {
        Services services({"upload-refusals", "2"});
        fUser.fToken.clear();
        fUser.fSavedTokens.clear();
        fUser.fLogins = 0;
        fUser.fPasswords = {kPassword, kPassword};
        fUser.fDetailAnswers = {1};
        Publish(services);
        EXPECT_EQ(fUser.fLogins, 2);
        ASSERT_EQ(fUser.fReports.size(), 1u);
        EXPECT_EQ(fUser.fReports[0].reason,
                  "The portal did not accept your sign-in for the upload. Nothing was published.");
        EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
    }
    {
        // The user who cancels the new sign-in is not told of it again.
        Services services({"upload-refusals", "1"});
        fUser.fToken.clear();
        fUser.fReports.clear();
        fUser.fPasswords = {kPassword};
        fUser.fDetailAnswers = {1};
        Publish(services);
        EXPECT_THAT(fUser.Causes(), ElementsAre(-17));
        EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
    }
}

TEST_F(Publishing, SeriesThatAreNoListAreNotOffered) {
    // A count where the list belongs would have the job make that many names, and the dialog as many menu items.
    for (const char* reply : {R"({"seriesNames": 3})", R"({"seriesNames": "4"})", R"({"seriesNames": {"a": 1}})"}) {
        SCOPED_TRACE(reply);
        Services services({"series-reply", reply});
        fUser.fSeriesOffered.clear();
        fUser.fReports.clear();
        fUser.fPasswords = {kPassword};
        fUser.fDetailAnswers = {1};
        Publish(services);
        EXPECT_THAT(fUser.fSeriesOffered, ElementsAre(IsEmpty()));
        EXPECT_THAT(fUser.fReports, IsEmpty());
    }
}

TEST_F(Publishing, RepliesAreReadByTheWholeNamesOfTheirMembers) {
    // Another member whose name begins with the submission id's is no submission id to look at.
    Services services({"upload-reply", R"({"submissionIdx": "7"})"});
    Publish(services);
    EXPECT_THAT(Paths(services), testing::Contains("POST /portal/api/uploadSubmission.json -"));
    EXPECT_THAT(Paths(services), testing::Not(testing::Contains(HasSubstr("getSubmission"))));
}

// An id of the portal's goes into a request's path as one step: made of dots alone, it would take the step before it
// away, and the token to another call.
TEST_F(Publishing, IdsMadeOfDotsStayOneStepOfTheirPath) {
    Services services({"user-id", "..", "upload-reply", R"({"submissionId": "."})"});
    Publish(services);
    EXPECT_THAT(Paths(services), testing::IsSupersetOf({
                                     "GET /portal/api/getUserSeriesNames.json/%2E%2E?access_token=tok%2F1%20%2B -",
                                     "GET /portal/api/getSubmission.json/%2E -",
                                 }));
    EXPECT_THAT(fUser.fSeriesOffered, ElementsAre(ElementsAre("Alpha", "Beta", "Gamma")));
    EXPECT_EQ(PercentEncodePathStep("..."), "...");
    EXPECT_EQ(PercentEncodePathStep("a/.."), "a%2F..");
}

// A program ended while it published leaves its folder; the next publish removes such folders once they are a day
// old, and only what is plainly a publish's own.
TEST_F(Publishing, FoldersThatAnEndedPublishLeftAreRemoved) {
    const std::filesystem::path temporary = QK_TempFolder().Std();
    const auto folder = [&](const std::string& name, std::filesystem::perms access, int hoursOld) {
        const std::filesystem::path path = temporary / name;
        std::filesystem::create_directories(path / "Story");
        ScriptedUser::WriteFile((path / "Story/index.html").string(), "<html>story</html>");
        std::filesystem::permissions(path, access);
        std::filesystem::last_write_time(path,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(hoursOld));
        return path;
    };
    using std::filesystem::perms;
    const perms owner = perms::owner_all;
    const std::filesystem::path left = folder("PanelviaTemp-0F3A55C2-1B2D-4E6F-8A9B-0C1D2E3F4A5B", owner, 48);
    const std::filesystem::path kept[] = {
        folder("PanelviaTemp-1F3A55C2-1B2D-4E6F-8A9B-0C1D2E3F4A5B", owner, 1),  // another copy may still publish
        folder("PanelviaTemp-notes", owner, 48),
        folder("PanelviaTemp-2f3a55c2-1b2d-4e6f-8a9b-0c1d2e3f4a5b", owner, 48),
        folder("PanelviaTemp-3F3A55C2-1B2D-4E6F-8A9B-0C1D2E3F4A5B", owner | perms::group_read | perms::group_exec, 48),
    };
    const std::filesystem::path target = folder("target", owner, 48);
    const std::filesystem::path link = temporary / "PanelviaTemp-4F3A55C2-1B2D-4E6F-8A9B-0C1D2E3F4A5B";
    std::filesystem::create_directory_symlink(target, link);
    const ScopeGuard tidy([&] {
        std::filesystem::remove_all(left);
        for (const auto& path : kept)
            std::filesystem::remove_all(path);
        std::filesystem::remove_all(target);
        std::filesystem::remove(link);
    });

    Services services;
    Publish(services);
    EXPECT_FALSE(std::filesystem::exists(left));
    for (const auto& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path / "Story/index.html")) << path;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::exists(target / "Story/index.html"));
}

// The user may leave the details open for days, while the job's folder stays as it was: another copy of the
// program, which removes the folders of publishes that ended midway, leaves it alone as long as the job runs.
TEST_F(Publishing, AJobThatWaitsForDaysKeepsItsFolder) {
    bool keptWhileWaiting = false;
    fUser.fWhileDeciding = [&] {
        const std::string folder = dynamic_cast<const PublishTask*>(fUser.fJob.load())->TempFolder();
        std::filesystem::last_write_time(folder,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(72));
        RemoveLeftPublishFolders(QK_TempFolder().Std());  // as the other copy's publish begins
        keptWhileWaiting = std::filesystem::is_directory(folder);
    };
    Services services;
    Publish(services);
    EXPECT_TRUE(keptWhileWaiting);
    EXPECT_THAT(fUser.fReports, IsEmpty());
    EXPECT_EQ(RunProgram({"unzip", "-tq", services.Saved("zipfile")}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(fUser.fTempFolder));
}

TEST_F(Publishing, ARefusedConnectionIsReportedWithItsCause) {
    Services services;
    Publish(services, RefusingAddress());
    EXPECT_THAT(fUser.Causes(), ElementsAre(CURLE_COULDNT_CONNECT));
    EXPECT_THAT(services.Requests(), IsEmpty());
}

TEST_F(Publishing, APortalThatStopsAnsweringTheUploadIsGivenUpAndReported) {
    QK_HTTPRequest::gIdleSeconds = 1;
    const ScopeGuard restore([] { QK_HTTPRequest::gIdleSeconds = 60; });
    Services services({"hang", "/portal/api/uploadSubmission.json"});
    Publish(services);
    EXPECT_THAT(fUser.Causes(), ElementsAre(CURLE_OPERATION_TIMEDOUT));
    ASSERT_EQ(fUser.fReports.size(), 1u);
    EXPECT_EQ(fUser.fReports[0].reason, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    EXPECT_TRUE(Last(services.Requests()).starts_with("POST /portal/api/uploadSubmission.json"));
}

// The connection is lost while the story is still going up, as when the portal is restarted: the user hears why, the
// job does not take the story for sent, and the folder it was made in goes.
TEST_F(Publishing, APortalThatDropsTheUploadMidwayIsReported) {
    fUser.fLargeMedia = 2;
    Services services({"drop", "/portal/api/uploadSubmission.json"});
    Publish(services);
    ASSERT_EQ(fUser.fReports.size(), 1u);
    const int cause = fUser.fReports[0].cause;
    EXPECT_THAT(cause, testing::AnyOf(CURLE_SEND_ERROR, CURLE_RECV_ERROR, CURLE_GOT_NOTHING));
    EXPECT_EQ(fUser.fReports[0].reason, curl_easy_strerror(CURLcode(cause)));
    // The upload declared its length, and the stand-in closed the connection halfway through it.
    const std::string last = Last(services.Requests());
    EXPECT_THAT(last, HasSubstr("uploadSubmission.json dropped after "));
    unsigned long long got = 0, whole = 0;
    ASSERT_EQ(std::sscanf(last.c_str() + last.find("dropped after "), "dropped after %llu of %llu", &got, &whole), 2)
        << last;
    EXPECT_EQ(got, whole / 2);
    EXPECT_GT(whole, 2 * ScriptedUser::kLargeMediaBytes);
    EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
    EXPECT_FALSE(std::filesystem::exists(fUser.fTempFolder));
}

// What the packing passes over would be missing from the story on the portal: the user hears which files, the first
// five of them, and nothing is sent.
TEST_F(Publishing, FilesThatCannotBePackedAreReportedAndNothingIsSent) {
    for (const int pipes : {1, 7}) {
        SCOPED_TRACE(pipes);
        fUser.fPipes = pipes;
        fUser.fReports.clear();
        fUser.fPasswords = {kPassword};
        fUser.fDetailAnswers = {1};
        Services services;
        Publish(services);
        ASSERT_EQ(fUser.fReports.size(), 1u);
        std::string expected = "Some files of the exported story could not be packed, so it was not sent: ";
        for (int i = 0; i < std::min(pipes, 5); ++i)
            expected += (i ? "\n" : "") + std::string("skipped Story/pvplayer/stream") + std::to_string(i) +
                        ": it is a pipe, a socket or a device, not a file";
        EXPECT_EQ(fUser.fReports[0].reason, expected + (pipes > 5 ? "\n2 more" : ""));
        for (const std::string& path : Paths(services))
            EXPECT_THAT(path, testing::Not(HasSubstr("uploadSubmission"))) << path;
        EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
        EXPECT_FALSE(std::filesystem::exists(fUser.fTempFolder));
    }
}

// An export that ran out of memory ended the program through the job's thread.
TEST_F(Publishing, AFailedExportOrThumbnailIsReported) {
    // A missing thumbnail would otherwise fail the upload with a reason that has nothing to do with it.
    const std::pair<bool ScriptedUser::*, const char*> steps[] = {
        {&ScriptedUser::fFailExport, "The disk is full"},
        {&ScriptedUser::fExportRunsOutOfMemory, "There is not enough memory to render the document."},
        {&ScriptedUser::fFailThumbnail, "Failed to make the thumbnail"},
    };
    for (const auto& [failing, reason] : steps) {
        SCOPED_TRACE(reason);
        Services services;
        fUser.fReports.clear();
        fUser.fPasswords = {kPassword};
        fUser.fDetailAnswers = {1};
        fUser.fFailExport = fUser.fExportRunsOutOfMemory = fUser.fFailThumbnail = false;
        fUser.*failing = true;
        Publish(services);
        ASSERT_EQ(fUser.fReports.size(), 1u);
        EXPECT_EQ(fUser.fReports[0].reason, reason);
        EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
    }
}

TEST_F(Publishing, CancelEndsTheJobAtEveryStepWithoutAReport) {
    struct Step {
        const char* hang;  ///< the request that the stand-in never answers
        const char* during;
    } steps[] = {
        {"/redirect", ""},
        {"/portal/api/requestAccessToken.json", ""},
        {"/portal/api/uploadSubmission.json", ""},
        {"", "details"},
        {"", "export"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.hang) + step.during);
        Services services({"hang", *step.hang ? step.hang : "/nowhere"});
        fUser.fReports.clear();
        fUser.fPasswords = {kPassword};
        fUser.fDetailAnswers = {1};
        fUser.fCancelDuring = step.during;
        PublishingPortal portal(&fUser, services.Url());
        fUser.fQueue = &portal.Queue();
        std::unique_ptr<VexoDoc> doc = NewStory(1);
        ASSERT_TRUE(portal.publish(doc.get(), nullptr));
        if (*step.hang) {
            // Once the request is in flight, cancel as the task window's button does.
            WaitServingMainThread([&] {
                const std::vector<std::string> lines = services.Requests();
                return !lines.empty() && lines.back().ends_with(" hang");
            });
            QK_OperationQueue::cancelOperation(const_cast<QK_Operation*>(fObserver.fJob));
        }
        WaitServingMainThread([&] { return !portal.busy(); });
        EXPECT_TRUE(fObserver.Ended());
        EXPECT_THAT(fUser.Causes(), IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
    }
}

TEST_F(Publishing, CancelStopsTheArchiveMidway) {
    // Cancelled as soon as the archive appears beside the export, the job must not go on to pack the whole story.
    Services services;
    fUser.fLargeMedia = 8;
    const uint64_t exported = 8 * ScriptedUser::kLargeMediaBytes;
    std::atomic<bool> ended = false;
    std::atomic<uint64_t> largest = 0;
    std::jthread watcher([&] {
        bool cancelled = false;
        while (!ended) {
            std::error_code ignored;
            if (fUser.fExported)
                for (const auto& entry : std::filesystem::directory_iterator(fUser.fTempFolder, ignored))
                    if (entry.is_regular_file(ignored)) {
                        const uint64_t size = entry.file_size(ignored);
                        largest = std::max<uint64_t>(largest, size == uint64_t(-1) ? 0 : size);
                        if (!cancelled && fUser.fQueue->cancelIfListed(fUser.fJob))
                            cancelled = true;
                    }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Publish(services);
    ended = true;
    watcher.join();
    EXPECT_THAT(fUser.Causes(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(services.Saved("zipfile")));
    EXPECT_LT(largest.load(), exported / 4);
    // Nothing of the job is left in the temporary folder, the unfinished archive included.
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::is_empty(fUser.fTempFolder, ignored) || !std::filesystem::exists(fUser.fTempFolder));
}

TEST(PublishTaskNames, TheDocumentNameIsNeverAPathStep) {
    const std::pair<const char*, const char*> cases[] = {
        {"Story.plix", "Story"}, {"...plix", "Untitled"}, {"..", "Untitled"},    {"", "Untitled"},
        {"a.b.plix", "a.b"},     {"dir/x.plix", "x"},     {".plix", "Untitled"}, {"..\\..\\x.plix", ".._.._x"},
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ(PublishTask::DocumentBaseName(name), base) << name;
}

}  // namespace
