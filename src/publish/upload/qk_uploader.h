#pragma once

#include <memory>

#include "base/message/qk_handler.h"
#include "publish/upload/native_uploader.h"
#include "publish/upload/upload_config.h"

/// Starts the uploader of the chosen video service and passes each of its messages on to the configured handler,
/// marked with itself under "UPLOADER".
class QK_Uploader : public QK_Handler {
public:
    QK_Uploader() = default;
    ~QK_Uploader() override;

    /// 0 when the upload has started; -3 for a config without handler, code or known service.
    int Upload();
    /// Once: later calls do nothing.
    void CancelUpload();
    void HandleMessage(QK_Message* message) override;
    void DisposeNativeUploader();

    QKUploadConfig fConfig;
    UploadServers fServers;
    /// For YouTube the OAuth client secret, identifier and the name its sign-in is stored under; for Facebook the
    /// product code and the installation identifier in the first two.
    QK_String fClientSecretOrProduct;
    QK_String fClientIdOrInstallation;
    QK_String fClientName;

private:
    std::unique_ptr<NativeUploader> fNative;
    QK_String fActiveService;
    bool fCancelRequested = false;
};
