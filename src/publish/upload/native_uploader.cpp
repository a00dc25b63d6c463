/*
 * Builds an upload's messages, one kind for its progress and one for its end, and hands each to
 * the current handler within the same call. Without a handler the message is dropped.
 */
#include "publish/upload/native_uploader.h"

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"

NativeUploader::NativeUploader(const QKUploadConfig& config, const UploadServers& servers)
    : fConfig(config), fServers(servers), fHandler(config.messageHandler) {}

void NativeUploader::SendDone(int code, const std::string& error, const std::string& url) {
    QK_Message message(fConfig.messageCode);
    message.Set(UploadKey::kDone, true);
    // Error and URL exclude each other: a nonzero code leaves the URL out, and a DONE without
    // ERRORCODE means success.
    if (code != 0) {
        message.Set(UploadKey::kError, error.c_str());
        message.Set(UploadKey::kErrorCode, code);
    } else if (!url.empty()) {
        message.Set(UploadKey::kURL, url.c_str());
    }
    if (fHandler)
        fHandler->HandleMessage(&message);
}

void NativeUploader::SendProgress(std::uint64_t done, std::uint64_t total) {
    QK_Message message(fConfig.messageCode);
    message.Set(UploadKey::kBytesDone, static_cast<long long>(done));
    message.Set(UploadKey::kBytesTotal, static_cast<long long>(total));
    if (fHandler)
        fHandler->HandleMessage(&message);
}
