/*
 * Creates and owns the uploader of the configured service and stands between it and the configured
 * handler. The uploader reports to this object, which adds its own pointer and forwards the
 * message within the same call.
 */
#include "publish/upload/qk_uploader.h"

#include "base/message/qk_message.h"
#include "publish/upload/facebook_uploader.h"
#include "publish/upload/youtube_uploader.h"

QK_Uploader::~QK_Uploader() {
    DisposeNativeUploader();
}

int QK_Uploader::Upload() {
    DisposeNativeUploader();
    fCancelRequested = false;
    if (fConfig.messageCode == 0 || !fConfig.messageHandler)
        return kUploadBadConfig;
    std::unique_ptr<NativeUploader> native;
    if (fConfig.service == kQKUploadService_YouTube)
        native = std::make_unique<YouTubeUploader>(fConfig, fServers, fClientName.Std(), fClientSecretOrProduct.Std(),
                                                   fClientIdOrInstallation.Std());
    else if (fConfig.service == kQKUploadService_Facebook)
        native = std::make_unique<FacebookUploader>(fConfig, fServers, fClientSecretOrProduct.Std(),
                                                    fClientIdOrInstallation.Std());
    else
        return kUploadBadConfig;
    // Must come before upload(), which can already send messages: the constructor set the
    // configured handler, which would then get them without UPLOADER.
    native->setMessageHandler(this);
    fNative = std::move(native);
    // A result of 0 may follow a DONE sent within this call, as when YouTube's sign-in page cannot
    // be opened.
    if (const int result = fNative->upload(); result != 0) {
        fNative.reset();
        return result;
    }
    fActiveService = fConfig.service;
    return 0;
}

void QK_Uploader::CancelUpload() {
    if (!fNative || fCancelRequested)
        return;
    // Set before the call, so a handler that cancels again while taking the DONE returns at once.
    fCancelRequested = true;
    fNative->cancelUpload();
}

void QK_Uploader::HandleMessage(QK_Message* message) {
    if (message->fWhat != fConfig.messageCode || !fConfig.messageHandler)
        return;
    message->SetPtr(UploadKey::kUploader, this);
    fConfig.messageHandler->HandleMessage(message);
}

void QK_Uploader::DisposeNativeUploader() {
    fNative.reset();
    fActiveService = QK_String();
}
