#include "publish/upload/background_transfer.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

#include "base/thread/caught_failure.h"
#include "base/thread/main_thread.h"
#include "portable/pico/pico_curl.h"
#include "publish/http/idle_watch.h"
#include "publish/http/reply_limit.h"
#include "publish/upload/upload_config.h"

/// What the worker and the main thread share. `cancelled` is set on the main thread and read by both.
struct BackgroundTransfer::Shared {
    std::atomic<bool> cancelled = false;
    std::mutex mutex;
    std::condition_variable wake;  ///< ends the delay early
    int lastPercent = -1;
};

namespace {

/// Between tries of a post for which memory ran out.
constexpr std::chrono::milliseconds kPostRetry(50);

struct Transfer {
    BackgroundTransfer::Request* request;
    BackgroundTransfer::Result* result;
    std::atomic<bool>* cancelled;
    std::function<void(std::uint64_t, std::uint64_t)> onProgress;
    IdleWatch idle{std::chrono::seconds(BackgroundTransfer::gIdleSeconds)};
    bool gaveUp = false;                  ///< ended for its silence
    bool tooLarge = false;                ///< ended as its reply grew too large to hold
    std::exception_ptr thrown = nullptr;  ///< by a callback, which ended the transfer
};

/// Runs a callback's work. The transfer library cannot pass a throw on, so what the work throws, as when memory runs
/// out, is kept for the worker, and the callback gives `failed`, which ends the transfer.
template <class Answer, class Work>
Answer Guarded(void* user, Answer failed, Work&& work) {
    auto& transfer = *static_cast<Transfer*>(user);
    Answer answer = failed;
    if (std::exception_ptr thrown = CaughtFailure([&] { answer = work(transfer); }))
        transfer.thrown = std::move(thrown);
    return transfer.thrown ? failed : answer;
}

/// The transfer library's code for what was thrown.
CURLcode ThrownCode(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return CURLE_OUT_OF_MEMORY;
    } catch (...) {
    }
    return CURLE_ABORTED_BY_CALLBACK;
}

size_t TakeBody(Transfer& transfer, char* data, size_t length) {
    if (AppendReply(transfer.result->body, data, length))
        return length;
    transfer.tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
}

size_t TakeHeader(Transfer& transfer, char* data, size_t length) {
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    BackgroundTransfer::Result& result = *transfer.result;
    if (line.starts_with("HTTP/"))
        result.statusLine = line;
    else if (line.size() >= 9 && strncasecmp(line.c_str(), "location:", 9) == 0)
        // The server's line may hold nothing but blanks after the name.
        result.location = line.substr(std::min(line.find_first_not_of(" \t", 9), line.size()));
    return length;
}

size_t FillBody(Transfer& transfer, char* buffer, size_t length) {
    StreamedBody& body = *transfer.request->streamed;
    const size_t filled = body.Read(buffer, length);
    return body.Failed() ? CURL_READFUNC_ABORT : filled;
}

int NoteProgress(Transfer& transfer, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded) {
    if (*transfer.cancelled)
        return 1;
    if (transfer.idle.Expired(std::uint64_t(downloaded) + std::uint64_t(uploaded))) {
        transfer.gaveUp = true;
        return 1;
    }
    if (uploadTotal > 0)
        transfer.onProgress(std::uint64_t(uploaded), std::uint64_t(uploadTotal));
    return 0;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    return Guarded(user, size_t(CURL_WRITEFUNC_ERROR), [&](Transfer& t) { return TakeBody(t, data, size * count); });
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    return Guarded(user, size_t(0), [&](Transfer& t) { return TakeHeader(t, data, size * count); });
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    return Guarded(user, size_t(CURL_READFUNC_ABORT), [&](Transfer& t) { return FillBody(t, buffer, size * count); });
}

int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded) {
    return Guarded(user, 1, [&](Transfer& t) { return NoteProgress(t, downloaded, uploadTotal, uploaded); });
}

/// A list that memory could not be found for throws, as the request would go without some of its lines.
CurlList Headers(const std::vector<std::string>& lines) {
    CurlList list;
    for (const std::string& line : lines) {
        curl_slist* const longer = curl_slist_append(list.get(), line.c_str());
        if (!longer)
            throw std::bad_alloc();
        if (!list)
            list.reset(longer);  // a list that is not empty keeps its first item
    }
    return list;
}

}  // namespace

int BackgroundTransfer::FailureKind(const Result& result) {
    switch (result.code) {
        case CURLE_OPERATION_TIMEDOUT: return kUploadTimedOut;
        case CURLE_OUT_OF_MEMORY: return kUploadNoStream;  // whose text says that memory ran out
        default: return kUploadServiceError;
    }
}

BackgroundTransfer::BackgroundTransfer(Request request, Progress progress, Done done)
    : fShared(std::make_shared<Shared>()), fProgress(std::move(progress)), fDone(std::move(done)) {
    // The result is made here, so that the worker needs no memory for it when memory runs out.
    fWorker = std::jthread([this, request = std::move(request), result = std::make_shared<Result>()]() mutable {
        Run(std::move(request), std::move(result));
    });
}

BackgroundTransfer::~BackgroundTransfer() {
    {
        std::lock_guard lock(fShared->mutex);
        fShared->cancelled = true;
    }
    fShared->wake.notify_all();
}

void BackgroundTransfer::Run(Request request, std::shared_ptr<Result> result) {
    const std::shared_ptr<Shared> shared = fShared;
    {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait_for(lock, request.delay, [&] { return shared->cancelled.load(); });
    }
    // What the transfer throws, as when memory runs out, fails it as the transfer library's own failures do.
    if (const std::exception_ptr thrown = CaughtFailure([&] { Perform(request, *result); })) {
        *result = {};
        result->code = ThrownCode(thrown);
        (void)CaughtFailure([&] { result->error = curl_easy_strerror(CURLcode(result->code)); });
    }
    // The receiver waits for the end, so a post for which memory ran out is made again, until it goes or the transfer
    // is cancelled.
    while (CaughtFailure([&] {
               PostToMainThread([this, shared, result] {
                   if (shared->cancelled || !fDone)
                       return;
                   // The receiver usually destroys this transfer, and with it the member.
                   const Done done = fDone;
                   done(*result);
               });
           }) &&
           !shared->cancelled)
        std::this_thread::sleep_for(kPostRetry);
}

void BackgroundTransfer::Perform(Request& request, Result& outcome) {
    const std::shared_ptr<Shared> shared = fShared;
    Result* result = &outcome;
    // Progress goes to the main thread at most once a percent.
    Transfer transfer{&request, result, &shared->cancelled, [this, shared](std::uint64_t sent, std::uint64_t total) {
                          const int percent = int(sent * 100 / total);
                          if (percent == shared->lastPercent)
                              return;
                          shared->lastPercent = percent;
                          PostToMainThread([this, shared, sent, total] {
                              if (!shared->cancelled && fProgress)
                                  fProgress(sent, total);
                          });
                      }};
    // A throw on the way, as when memory runs out, frees them too.
    const CurlHandle owner(shared->cancelled ? nullptr : pico_curl_handle_create());
    if (CURL* const handle = owner.get()) {
        const CurlList headers = Headers(request.headers);
        pico_curl_handle_set_url(handle, request.address.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kLargestReply));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        if (request.streamed) {
            curl_easy_setopt(handle, request.method == "PUT" ? CURLOPT_UPLOAD : CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_READFUNCTION, OnRead);
            curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
            const auto size = curl_off_t(request.streamed->Size());
            curl_easy_setopt(handle, request.method == "PUT" ? CURLOPT_INFILESIZE_LARGE : CURLOPT_POSTFIELDSIZE_LARGE,
                             size);
        } else if (request.method == "POST") {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
        }
        CURLcode code = curl_easy_perform(handle);
        if (code == CURLE_ABORTED_BY_CALLBACK && transfer.gaveUp)
            code = CURLE_OPERATION_TIMEDOUT;
        if (code == CURLE_WRITE_ERROR && transfer.tooLarge)
            code = CURLE_FILESIZE_EXCEEDED;
        if (transfer.thrown)
            code = ThrownCode(transfer.thrown);
        result->code = code;
        if (code != CURLE_OK)
            result->error = curl_easy_strerror(code);
        result->readFailed = request.streamed && request.streamed->Failed();
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result->status);
    } else if (!shared->cancelled) {
        result->code = CURLE_FAILED_INIT;
        result->error = curl_easy_strerror(CURLE_FAILED_INIT);
    }
}
