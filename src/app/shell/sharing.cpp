/*
 * Connects the main window to the portal, the video services and the updater. A publishing job
 * runs on its own thread and calls the delegate methods here; those that need the user post a
 * message to the window, wait, and read the answer from an object on their own stack, which the
 * Ask methods fill on the main thread. Uploads stay on the main thread: Upload checks and asks,
 * StartUpload sets up the uploader, UploaderMessage follows its reports, and EndUpload clears up.
 * The presence of fUploader is what marks an upload as running.
 */
#include "app/shell/sharing.h"

#include "app/app_info.h"
#include "app/dialogs/publish_dialogs.h"
#include "app/dialogs/video_upload_dlog.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/portal_export.h"
#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "base/thread/main_thread.h"
#include "base/util/uuid.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_progress_wnd.h"
#include "gui/window/qk_app.h"
#include "portable/pico/pico_core.h"
#include "publish/http/http_request.h"
#include "publish/update/auto_updater.h"
#include "publish/upload/browser.h"
#include "publish/upload/qk_uploader.h"

namespace {

// How long a finished uploader is kept, so that it is not destroyed inside its own message.
constexpr float kFinishSeconds = 0.3f;
constexpr const char* kSkipPaidUpgradeKey = "SkipPaidUpgradeVersion";
constexpr const char* kDetailsKey = "PublishDetailsKey";
constexpr const char* kCredentialsKey = "PublishCredentialsKey";

void WarnNotSetUp() {
    Warn(AppString("/Windows/Errors/NoService=This service is not set up."),
         AppString("/Windows/Errors/NoServiceHow=Its address belongs in the settings; see the README."));
}

/// Every address that the service needs.
bool ServiceIsSetUp(int code) {
    using G = VexoGlobals;
    // Facebook needs two addresses; any other code is taken as YouTube, which needs all six values
    // below.
    if (code == Msg::FacebookUpload)
        return !G::SupportServer.IsEmpty() && !G::FacebookUploadServer.IsEmpty();
    for (const QK_String* value : {&G::YouTubeSignIn, &G::YouTubeToken, &G::YouTubeUploadServer, &G::YouTubeScope,
                                   &G::YouTubeClientID, &G::YouTubeClientSecret})
        if (value->IsEmpty())
            return false;
    return true;
}

// The values are matched by position, so their order must stay that of the fields in
// UploadServers.
UploadServers ServersFromSettings() {
    using G = VexoGlobals;
    return {G::SupportServer.Std(),       G::FacebookUploadServer.Std(), G::FacebookSite.Std(),
            G::YouTubeSignIn.Std(),       G::YouTubeToken.Std(),         G::YouTubeRevoke.Std(),
            G::YouTubeUploadServer.Std(), G::YouTubeSite.Std(),          G::YouTubeScope.Std()};
}

/// Takes the running upload's messages straight to the window's sharing: through the window they would pass for the
/// menu command of the same code, which stops playback.
class UploadMessages : public QK_Handler {
public:
    explicit UploadMessages(Sharing& sharing) : fSharing(sharing) {}
    void HandleMessage(QK_Message* message) override { fSharing.Upload(*message); }

private:
    Sharing& fSharing;
};

}  // namespace

// The handler only stores the reference here, so it may be given an object that is still being
// built.
Sharing::Sharing(PlixWnd& window) : fWindow(window), fUploadMessages(std::make_unique<UploadMessages>(*this)) {
    // This is set before the portal, the uploader or the updater of this object exists, so their
    // first connection already finds it.
    pico_setting_set(pico_setting_ca_file, VexoGlobals::ExtraCertificates);
}

Sharing::~Sharing() {
    // Both resets in this destructor matter for order. Members go in reverse order of declaration,
    // so left to themselves the message handler would go before the uploader that reports to it,
    // and the mutex and the portal address before the portal whose jobs read them.
    EndUpload();
    // The portal waits for its jobs, and they may wait for this window: whatever they post now is dropped.
    fPortal.reset();
}

bool Sharing::Busy() const {
    // There is no portal before the first Publish, and then nothing can be busy.
    return fPortal && fPortal->busy();
}

// Updates

void Sharing::StartUpdater() {
    UpdateConfig config;
    // Without a support server both addresses stay as the config was built, and the updater is
    // still created.
    if (const std::string server = VexoGlobals::SupportServer.Std(); !server.empty()) {
        // The private feed is a path on the server itself, so a closing slash is taken off first:
        // "S/" gives "S/updates/private?f=update", not a double slash.
        config.feedAddress = QK_App::gApp->Prefs()->GetOr(kPrivateUpdateFeedKey, false)
                                 ? WithoutTrailingSlash(server) + "/updates/private?f=update"
                                 : PublishingPortal::RedirectAddress(server, "f=update");
        config.supportAddress = PublishingPortal::RedirectAddress(server, "p=PLIX");
    }
    config.productCode = "PLIX";
    config.platform = "linux";
    config.version = {1, 3, 0, QK_String(kBuildNumber).AsInt()};
    // The updater reaches the skipped version through these two functions; they capture nothing
    // and look the preferences up at each call.
    AutoUpdater::SkipStore store{
        [] { return std::string(QK_App::gApp->Prefs()->GetString(kSkipPaidUpgradeKey)); },
        [](const std::string& version) { QK_App::gApp->Prefs()->Set(kSkipPaidUpgradeKey, version.c_str()); }};
    fUpdater = std::make_unique<AutoUpdater>(std::move(config), std::move(store));
    // The updater knows its feed either way; it looks by itself only while the user lets it.
    fUpdater->StartAutoUpdater(QK_App::gApp->Prefs()->GetOr(kAutomaticUpdatesKey, false));
}

void Sharing::CheckForUpdatesNow() {
    // The same warning serves when StartUpdater has not run and when the updater answers that it
    // cannot check.
    if (!fUpdater || !fUpdater->CheckNow())
        WarnNotSetUp();
}

// Publishing, on the main thread

void Sharing::Publish(VexoDoc* doc) {
    if (!doc)
        return;
    // The result is the index of the chosen label: 0 is Continue, and any other answer gives up. A
    // project without movies is not asked about.
    if (doc->CountMovies(nullptr) > 0 &&
        ShowAlert(EngineAlert::Kind::Question,
                  {AppString("/Windows/Main/MoviesInProject=This project contains movies which will not be played "
                             "back when published."),
                   AppString("/Windows/Main/MoviesInProjectContinue=Do you wish to continue?")},
                  {AppString("/Strings/Continue=Continue"), AppString("/Strings/Cancel=Cancel")}) != 0)
        return;
    // Either address is enough to go on; only with both empty is there nowhere to publish.
    if (VexoGlobals::PubPortalURL.IsEmpty() && VexoGlobals::SupportServer.IsEmpty())
        return WarnNotSetUp();
    {
        // The block ends the lock before publish starts a job, which takes the same mutex in
        // publishingPortalURL. The address is copied anew for each publish, while the portal
        // object is kept.
        std::lock_guard lock(fSettingsMutex);
        fPortalURL = VexoGlobals::PubPortalURL;
    }
    // The portal is made once and reused, so it keeps the support server that was set at the first
    // publish.
    if (!fPortal)
        fPortal.reset(PublishingPortal::portalWithDelegate(this, VexoGlobals::SupportServer.Std()));
    // A failed start may hand back an error, which belongs to this method and is deleted after the
    // alert; without one the alert has an empty text.
    QK_Error* error = nullptr;
    if (!fPortal->publish(doc, &error)) {
        ShowAlert(EngineAlert::Kind::Warning, {error ? error->fReason.Buffer() : ""}, {AppString("/Strings/OK=OK")});
        delete error;
    }
}

// Runs on the main thread while the job waits in authenticate. The pointer leads to the job's
// stack, so it must not be kept after this returns.
void Sharing::AskCredentials(QK_Message& message) {
    auto* credentials = static_cast<PublishCredentials*>(message.GetPtr(kCredentialsKey));
    if (credentials)
        credentials->confirmed = (new PublishingPortalLogin(*credentials, &fWindow))->DoModal() == MSG_OK;
}

// The counterpart of details: the dialog writes into the waiting job's object, and only OK marks
// it as confirmed.
void Sharing::AskDetails(QK_Message& message) {
    auto* details = static_cast<PublishDetails*>(message.GetPtr(kDetailsKey));
    auto* doc = static_cast<VexoDoc*>(message.GetPtr("PublishDoc"));
    if (details && doc)
        details->confirmed = (new PublishInfoDialog(doc, *details, &fWindow))->DoModal() == MSG_OK;
}

void Sharing::ShowError(QK_Message& message) {
    const auto* error = static_cast<const QK_Error*>(message.GetPtr("ErrorDetails"));
    const auto* doc = static_cast<const VexoDoc*>(message.GetPtr("ErrorDoc"));
    // A cancelled job and an error from another domain end without an alert.
    if (!error || error->fCode == PublishingPortal::kCancelledCode || error->fDomain != PublishingPortal::kErrorDomain)
        return;
    const QK_Error* cause = error->fUnderlyingError.get();
    // A cancel can also arrive wrapped as the cause of another error, and is just as silent.
    if (cause && cause->fCode == PublishingPortal::kCancelledCode)
        return;
    QK_String headline;
    // A refused sign-in gets its own headline, since the project is not at fault; any other
    // failure names the project, if there is one.
    if (cause && cause->fCode == PublishingPortal::kAuthFailedCode) {
        headline = AppString("/Windows/Errors/PubPortal/authFailed=Unknown email or password");
    } else {
        headline = AppString("/Windows/Errors/PubPortal/publishFailed=Failed to publish project ");
        headline += doc ? doc->Name() : "";
    }
    ShowAlert(EngineAlert::Kind::Warning, {headline, cause ? cause->fReason.Buffer() : ""},
              {AppString("/Strings/OK=OK")});
}

// The portal's delegate, on the job's thread

const char* Sharing::publishingPortalURL() {
    // A copy of the job's thread: the main thread may set the address anew for the next job while this one reads.
    thread_local QK_String address;
    {
        std::lock_guard lock(fSettingsMutex);
        address = fPortalURL;
    }
    // The pointer stays good until the same thread calls this again, as the copy is the thread's
    // own. Null tells the portal that no address is set.
    return address.IsEmpty() ? nullptr : address.Buffer();
}

// The credentials live on this stack, so the post has to wait for the main thread: with false the
// dialog would write to an object that is already gone.
bool Sharing::authenticate(PublishingPortal* portal, QK_HTTPRequest* request) {
    PublishCredentials credentials;
    auto* message = new QK_Message(Msg::AskPublishCredentials);
    message->SetPtr(kCredentialsKey, &credentials);
    fWindow.PostMessageToQueue(message, true);
    // The portal gets the credentials only after the user confirmed them, and its own verdict is
    // then the result.
    return credentials.confirmed && portal->setCredentials(credentials.email, credentials.password, request, nullptr);
}

// The settings belong to the main thread, which writes them all out whenever the user saves a story, also while a
// job signs in: the job reaches the token there.

bool Sharing::accessToken(QK_String& token) {
    // The lambda writes through a reference to the caller's token, which relies on the call
    // returning only after it has run.
    RunOnMainThread([&token] { token = VexoGlobals::PubPortalAccessToken; });
    // An empty token also counts as an answer; this does not tell whether the user has signed in.
    return true;
}

void Sharing::saveAccessToken(const char* token) {
    // The text is copied before the switch of threads, so the main thread works on a string of its
    // own.
    const QK_String kept = token;
    RunOnMainThread([&kept] { VexoGlobals::PubPortalAccessToken = kept; });
}

bool Sharing::htmlExport(VexoDoc* document, const char* folder, QK_Error** error) {
    std::unique_ptr<QK_Error> failed = ExportForPortal(*document, folder);
    if (failed && error)
        *error = failed.release();
    return !failed;
}

void Sharing::thumbnail(VexoDoc* document, const char* path, int frame) {
    WritePortalThumbnail(*document, path, frame);
}

// Returns 1 when the user confirmed, 2 when the dialog was left to switch the user, and 0
// otherwise. The outputs are written only for 1. `frame` works both ways: it goes in as the
// dialog's starting frame and comes back as the chosen one.
int Sharing::details(VexoDoc* document, const std::vector<QK_String>& seriesNames, QK_String& name, QK_String& series,
                     QK_String& synopsis, int& frame) {
    PublishDetails details(seriesNames);
    details.frame = frame;
    auto* message = new QK_Message(Msg::AskPublishDetails);
    message->SetPtr(kDetailsKey, &details);
    message->SetPtr("PublishDoc", document);
    // The wait keeps `details` alive while the dialog fills it.
    fWindow.PostMessageToQueue(message, true);
    if (details.confirmed) {
        name = details.name;
        series = details.series;
        synopsis = details.info;
        frame = details.frame;
        return 1;
    }
    return details.switchUser ? 2 : 0;
}

void Sharing::reportError(VexoDoc* document, QK_Error* error) {
    // The error is the job's, and goes once this returns: the alert must have been shown by then.
    auto* message = new QK_Message(Msg::ReportPublishError);
    message->SetPtr("ErrorDoc", document);
    message->SetPtr("ErrorDetails", error);
    fWindow.PostMessageToQueue(message, true);
}

// Video uploads, on the main thread

const char* Sharing::UploadErrorMessage(int kind) {
    // Takes both what Upload returned at the start and the error code of a later report, so the
    // two share one numbering. An unlisted number, 0 included, gives an empty text.
    switch (kind) {
        case 1: return AppString("/Windows/Main/UploadNoDataErrMsg=The video file could not be read.");
        case 2: return AppString("/Windows/Main/FileTooLargeErrMsg=The video file size exceeds the service limit.");
        case 3:
            return AppString(
                "/Windows/Main/UploadAuthorizationFailed=Authorization failed for uploading the video to "
                "the service.");
        case 4: return AppString("/Windows/Main/UploadFailedInternalError=An internal error occurred.");
        case 5:
            return AppString(
                "/Windows/Main/UploadFailedOutOfMemory=There is not enough memory available to complete "
                "the upload.");
        case 6: return AppString("/Windows/Main/UploadServiceReturnedError=The service returned an error.");
        case 7: return AppString("/Windows/Main/UploadOperationTimedOut=The operation timed out.");
        case 8:
            return AppString(
                "/Windows/Main/UploadFailedCantOpenURL=A connection error occurred while contacting the "
                "service.");
        default: return "";
    }
}

void Sharing::Upload(QK_Message& message) {
    // The uploader's reports carry the same code as the menu command, because StartUpload sets it
    // as messageCode; only this key tells them apart.
    if (message.HasKey(UploadKey::kUploader))
        return UploaderMessage(message);
    // The uploader also exists for the short while after it finished, so a new upload is refused
    // until EndUpload has run.
    if (fUploader) {
        Warn(AppString("/Windows/Main/VideoUploadInProgress=There is a video upload in progress."),
             AppString("/Windows/Main/CannotUploadUntilCurrentCompletes=You cannot upload a new video until the "
                       "current upload completes"));
        if (fProgress)
            fProgress->SetFocus();
        return;
    }
    const int code = message.fWhat;
    if (!ServiceIsSetUp(code))
        return WarnNotSetUp();
    // A path in the message replaces the remembered movie; without one, the last exported or
    // chosen movie is used.
    if (const char* path = message.GetString("path"); *path)
        VexoGlobals::PreviousExportedMovie = path;
    // With no movie known, this call only opens the file dialog, and no upload starts from it.
    if (VexoGlobals::PreviousExportedMovie.IsEmpty()) {
        QK_App::OpenFileDialog(&fWindow, AppString("/Windows/Main/SelectMovie=Select Movie"), &fWindow, code,
                               "Movie Files", "*.mov;*.qt;*.avi;*.mp4;*.m4v;*.mpg;*.mpeg");
        return;
    }
    // The movie is checked again because the setting may have been emptied while the dialog was
    // open.
    if ((new VideoUploadDlog(&fWindow, code))->DoModal() != MSG_OK || VexoGlobals::PreviousExportedMovie.IsEmpty())
        return;
    StartUpload(code);
}

void Sharing::StartUpload(int code) {
    const bool youTube = code == Msg::YouTubeUpload;
    fUploader = std::make_unique<QK_Uploader>();
    auto* progress = new QK_ProgressWnd(youTube ? AppString("/Windows/Main/UploadingToYouTube=Uploading To YouTube")
                                                : AppString("/Windows/Main/UploadingToFacebook=Uploading To Facebook"),
                                        &fWindow, true, Msg::CancelUpload, nullptr, &fWindow);
    // The member is a weak pointer, as the user may close the window later; the plain pointer
    // serves only for the set-up here.
    fProgress = progress;
    progress->SetValue(0);
    progress->SetActionMessage(AppString("/Windows/Main/Authorizing=Authorizing..."));
    progress->Go();

    // A reference into the uploader, so each assignment below takes effect there; all of them must
    // come before Upload.
    QKUploadConfig& config = fUploader->fConfig;
    const QK_Path movie = VexoGlobals::PreviousExportedMovie.Buffer();
    config.service = youTube ? kQKUploadService_YouTube : kQKUploadService_Facebook;
    config.messageCode = code;
    config.messageHandler = fUploadMessages.get();
    config.bringToFront = [this] { fWindow.SetFocus(); };
    config.movie = movie;
    config.title = movie.BaseName();
    config.description = AppString("/Windows/Main/CreatedWithPanelvia=Created with Panelvia");
    fUploader->fServers = ServersFromSettings();
    // The two shared fields change their meaning with the service: for YouTube they carry the
    // client's secret and ID, for Facebook the product code and the installation's ID.
    if (youTube) {
        config.userName = VexoGlobals::YouTubeUsername;
        config.password = VexoGlobals::YouTubePassword;
        config.keepPrivate = VexoGlobals::YouTubePrivateUploads;
        config.keywords = "Panelvia, animation";
        fUploader->fClientName = kApplicationName;
        fUploader->fClientSecretOrProduct = VexoGlobals::YouTubeClientSecret;
        fUploader->fClientIdOrInstallation = VexoGlobals::YouTubeClientID;
    } else {
        // Made at the first Facebook upload and kept in the settings, so later uploads send the
        // same ID.
        if (VexoGlobals::FacebookUUID.IsEmpty())
            VexoGlobals::FacebookUUID = generateUUID();
        fUploader->fClientSecretOrProduct = "PLIX";
        fUploader->fClientIdOrInstallation = VexoGlobals::FacebookUUID;
    }
    // Anything but 0 means that the upload did not start. Clearing up comes before the alert, so
    // the progress window is gone and IsUploading is false while it shows.
    if (const int result = fUploader->Upload(); result != 0) {
        EndUpload();
        ShowAlert(EngineAlert::Kind::Information,
                  {AppString("/Windows/Main/VideoCouldNotBeUploaded=The video could not be uploaded due to a problem."),
                   UploadErrorMessage(result)},
                  {AppString("/Strings/OK=OK")});
    }
}

void Sharing::UploaderMessage(QK_Message& message) {
    // A report that an earlier uploader left in the queue is dropped, as its address is not that
    // of the present one.
    if (!fUploader || message.GetPtr(UploadKey::kUploader) != fUploader.get())
        return;
    if (message.GetBool(UploadKey::kDone)) {
        const int code = message.GetOr(UploadKey::kErrorCode, 0);
        // Success is the absence of an error code, not a code of 0; the default above only fills
        // the variable. The page is opened only if the service gave its address.
        if (!message.HasKey(UploadKey::kErrorCode)) {
            if (const char* url = message.GetString(UploadKey::kURL); *url)
                OpenInBrowser(url);
        } else if (code != kUploadCancelled) {
            // A cancel by the user reaches none of this and shows no alert. The service's own
            // words are added only when there are some.
            QK_String service;
            if (const char* text = message.GetString(UploadKey::kError); *text) {
                char line[1024];
                // A long service text is cut to fit the buffer, 1023 characters with the wording
                // around it.
                std::snprintf(line, sizeof line,
                              AppString("/Windows/Main/UploadServiceErrorMsg=Service error reported: \"%s\""), text);
                service = line;
            }
            ShowAlert(EngineAlert::Kind::Information,
                      {AppString("/Windows/Main/VideoCouldNotBeUploaded=The video could not be uploaded due to a "
                                 "problem."),
                       UploadErrorMessage(code), service.IsEmpty() ? nullptr : service.Buffer()},
                      {AppString("/Strings/OK=OK")});
        }
        // The uploader is still delivering this message; it goes a moment later.
        if (!fFinishTimer)
            fFinishTimer = fWindow.SetTimer(kFinishSeconds, &fWindow, Msg::UploadFinished);
        return;
    }
    // Skipped once the user has closed the progress window; the upload itself goes on.
    if (fProgress && message.HasKey(UploadKey::kBytesDone) && message.HasKey(UploadKey::kBytesTotal)) {
        const long long total = message.GetInt64(UploadKey::kBytesTotal);
        fProgress->SetFocus();
        // For example, 25 of 100 bytes give 0.25. A total of 0 gives 0 instead of a division by
        // zero, and the division is done in double because float cannot hold large byte counts
        // exactly.
        fProgress->SetValue(total > 0 ? float(double(message.GetInt64(UploadKey::kBytesDone)) / double(total)) : 0);
        fProgress->SetActionMessage(AppString("/Windows/Main/UploadingVideo=Uploading video..."));
    }
}

// This only asks the uploader to stop; the object stays, and so does IsUploading, until EndUpload.
void Sharing::CancelUpload() {
    if (fUploader)
        fUploader->CancelUpload();
}

// Each step checks for itself, so this may be called with nothing running, as the destructor does.
void Sharing::EndUpload() {
    if (fFinishTimer) {
        fWindow.KillTimer(fFinishTimer);
        fFinishTimer = 0;
    }
    if (QK_ProgressWnd* progress = fProgress) {
        // Cleared before the window closes, so that whatever the closing sets off finds no
        // progress window here.
        fProgress = nullptr;
        progress->CloseWindow();
    }
    fUploader.reset();
}
