#pragma once

#include <memory>
#include <mutex>

#include "gui/widgets/qk_progress_wnd.h"
#include "gui/window/weak_ptr.h"
#include "publish/portal/publishing_portal.h"

class AutoUpdater;
class PlixWnd;
class QK_Handler;
class QK_Message;
class QK_Uploader;
class VexoDoc;

/// The main window's roads outward: publishing the story to the portal, uploading its movie to a video service, and
/// the update checks. It is the portal's delegate: the job calls it on its own thread, and what needs the
/// user is handed to the main thread, which the job waits for.
class Sharing : public PublishingPortalDelegate {
public:
    explicit Sharing(PlixWnd& window);
    ~Sharing();

    /// Once, at launch: the updater looks at once when the user lets it; nothing is ever sent without the support
    /// host's address.
    void StartUpdater();
    /// Help > Check For Updates...: looks now, and says what it found.
    void CheckForUpdatesNow();
    /// True while a publishing job runs.
    bool Busy() const;
    bool IsUploading() const { return fUploader != nullptr; }

    // Commands, on the main thread.
    void Publish(VexoDoc* doc);
    /// The Share menu's YouTube Upload or Facebook Upload, and the messages of the running upload.
    void Upload(QK_Message& message);
    void CancelUpload();
    void EndUpload();
    void AskCredentials(QK_Message& message);
    void AskDetails(QK_Message& message);
    void ShowError(QK_Message& message);

    // The portal's delegate, on the job's thread.
    const char* publishingPortalURL() override;
    bool authenticate(PublishingPortal* portal, QK_HTTPRequest* request) override;
    bool accessToken(QK_String& token) override;
    void saveAccessToken(const char* token) override;
    bool htmlExport(VexoDoc* document, const char* folder, QK_Error** error) override;
    void thumbnail(VexoDoc* document, const char* path, int frame) override;
    int details(VexoDoc* document, const std::vector<QK_String>& seriesNames, QK_String& name, QK_String& series,
                QK_String& synopsis, int& frame) override;
    void reportError(VexoDoc* document, QK_Error* error) override;

    PublishingPortal* Portal() const { return fPortal.get(); }
    QK_ProgressWnd* ProgressWindow() const { return fProgress; }
    static const char* UploadErrorMessage(int kind);

private:
    void StartUpload(int code);
    void UploaderMessage(QK_Message& message);

    PlixWnd& fWindow;
    std::unique_ptr<PublishingPortal> fPortal;
    std::unique_ptr<QK_Uploader> fUploader;
    std::unique_ptr<QK_Handler> fUploadMessages;  ///< Where the running upload reports.
    WeakPtr<QK_ProgressWnd> fProgress;            ///< The user may close it.
    unsigned fFinishTimer = 0;
    std::unique_ptr<AutoUpdater> fUpdater;
    std::mutex fSettingsMutex;  ///< The job reads the portal's address on its own thread.
    QK_String fPortalURL;
};
