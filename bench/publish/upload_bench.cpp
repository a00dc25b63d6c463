#include <fstream>

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "bench/ratio.h"
#include "engine/engine_host.h"
#include "platform/secret_store.h"
#include "publish/upload/qk_uploader.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/publish/support/services.h"
#include "tests/support/run_program.h"

namespace {

constexpr size_t kMovieBytes = size_t(200) << 20;
constexpr int kCode = 3193;

/// Answers "Upload" to the question about the stored sign-in.
class UploadAnswer : public EngineHost {
public:
    int Alert(EngineAlert&) override { return 0; }
};

class DoneCounter : public QK_Handler {
public:
    void HandleMessage(QK_Message* message) override {
        // Messages without DONE leave the counter as it is. A final one without ERRORCODE counts
        // as success, code 0.
        if (message->GetBool("DONE")) {
            fDone = true;
            fCode = message->GetOr("ERRORCODE", 0);
        }
    }
    bool fDone = false;
    int fCode = 0;
};

// Reads one figure from the process's status. The field is given with its colon, as "VmRSS:", and
// stol skips the blanks after it and stops before the unit. A field that is not found gives 0.
long KibibytesOf(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

/// The whole YouTube upload of a 200 MiB movie with a stored sign-in: the token, the video resource and the movie,
/// against `curl` sending the same file to the same upload address of the same stand-in. Also the growth of the
/// program's memory during the upload, which streams the file.
void BM_UploadAgainstCurl(benchmark::State& state) {
    OpenMainThreadQueue queue;
    UploadAnswer answer;
    ScopedEngineHost host(answer);
    TempDir folder;
    const std::string movie = folder.Path("movie.mp4");
    {
        std::ofstream out(movie, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 131);
        // 200 blocks of 1 MiB make the 200 MiB. The enclosing scope closes the stream, so the
        // whole file is on disk before anything reads it.
        for (size_t written = 0; written < kMovieBytes; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
    }
    Services services({"discard", "1", "save", ""}, false);
    long growthKiB = 0;

    const auto upload = [&] {
        SecretStore::Save("Panelvia: YouTube Login", "refresh-1");
        // Declared before the uploader, which holds a pointer to it, so it is destroyed after the
        // uploader.
        DoneCounter done;
        QK_Uploader uploader;
        uploader.fConfig = {kQKUploadService_YouTube,
                            "",
                            "",
                            "Movie",
                            "Made for the benchmark",
                            "a,b",
                            movie.c_str(),
                            false,
                            kCode,
                            &done,
                            {}};
        uploader.fServers.youTubeSignIn = services.Url("/o/auth");
        uploader.fServers.youTubeToken = services.Url("/token");
        uploader.fServers.youTubeUpload = services.Url();
        uploader.fServers.youTubeScope = "scope";
        uploader.fClientName = "Panelvia";
        uploader.fClientSecretOrProduct = "secret-1";
        uploader.fClientIdOrInstallation = "client-1";
        // Resets the kernel's peak, VmHWM, to the present resident size. Otherwise an earlier,
        // higher peak would be counted as this upload's growth.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = KibibytesOf("VmRSS:");
        const double seconds = SecondsOf([&] {
            // Waits only if the upload started. If it did not, fDone stays false and the check
            // below marks the benchmark as failed.
            if (uploader.Upload() == 0)
                ServeMainThreadUntil([&] { return done.fDone; });
        });
        // Keeps the worst run: growths of 3,000, 5,000 and 4,000 KiB would report 5,000.
        growthKiB = std::max(growthKiB, KibibytesOf("VmHWM:") - before);
        if (!done.fDone || done.fCode != 0)
            state.SkipWithError(("the upload failed with " + std::to_string(done.fCode)).c_str());
        return seconds;
    };
    const auto curl = [&] {
        return SecondsOf([&] {
            RunProgram({"curl", "-sS", "-o", "/dev/null", "-T", movie, services.Url("/upload/session/1")});
        });
    };
    ReportRatioOfMeasured(state, upload, curl);
    state.counters["memory_growth_MiB"] = double(growthKiB) / 1024;
}
BENCHMARK(BM_UploadAgainstCurl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
