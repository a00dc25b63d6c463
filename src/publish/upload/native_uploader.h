#pragma once

#include <cstdint>
#include <string>

#include "publish/upload/upload_config.h"

/// What the bridge asks of a service's uploader. Everything runs on the main thread; its messages go to the handler
/// at once. Each started upload ends with exactly one DONE message.
class NativeUploader {
public:
    NativeUploader(const QKUploadConfig& config, const UploadServers& servers);
    virtual ~NativeUploader() = default;

    /// 0 once the sign-in or the upload has started, else a failure code.
    virtual int upload() = 0;
    /// Ends the upload at once with DONE and code 9.
    virtual void cancelUpload() = 0;
    void setMessageHandler(QK_Handler* handler) { fHandler = handler; }

protected:
    void SendDone(int code, const std::string& error, const std::string& url = "");
    void SendProgress(std::uint64_t done, std::uint64_t total);

    QKUploadConfig fConfig;
    UploadServers fServers;
    QK_Handler* fHandler = nullptr;
};
