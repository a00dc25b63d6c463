#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "publish/upload/streamed_body.h"

/// One HTTP request that runs on a worker of its own, while its progress and its end reach the main thread. Made and
/// destroyed on the main thread; destroying it cancels the request, and nothing it posted is delivered afterwards.
///
/// It connects within 30 s and gives up, with the transfer library's time-out, 30 s after the last byte that went
/// either way, but the whole transfer may take as long as it needs. A reply longer than `kLargestReply` fails it with
/// the transfer library's "maximum file size exceeded".
class BackgroundTransfer {
public:
    static constexpr long kConnectSeconds = 30;
    /// Seconds. Tests shorten it.
    static inline long gIdleSeconds = 30;

    struct Request {
        std::string method = "GET";
        std::string address;
        std::vector<std::string> headers;
        std::string body;  ///< sent as it stands, unless `streamed` is set
        std::unique_ptr<StreamedBody> streamed;
        std::chrono::milliseconds delay{};  ///< waited on the worker before the request, cut short by a cancel
    };

    struct Result {
        int code = 0;  ///< the transfer library's result; 0 when the transfer went through
        std::string error;
        bool readFailed = false;  ///< the streamed body could not be read
        long status = 0;
        std::string statusLine;  ///< such as "HTTP/1.1 500 Internal Server Error"
        std::string location;    ///< the Location header, when there was one
        std::string body;
    };

    /// The upload's failure for a result whose `code` is not 0: timed out, out of memory, or the service's error.
    static int FailureKind(const Result& result);

    using Progress = std::function<void(std::uint64_t sent, std::uint64_t total)>;
    using Done = std::function<void(Result&)>;

    BackgroundTransfer(Request request, Progress progress, Done done);
    ~BackgroundTransfer();
    BackgroundTransfer(const BackgroundTransfer&) = delete;
    BackgroundTransfer& operator=(const BackgroundTransfer&) = delete;

private:
    struct Shared;
    void Run(Request request, std::shared_ptr<Result> result);
    void Perform(Request& request, Result& result);

    std::shared_ptr<Shared> fShared;
    Progress fProgress;
    Done fDone;
    std::jthread fWorker;
};
