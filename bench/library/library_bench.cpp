// The library server: what a listing costs as folders grow and against the bare scan, how soon a change reaches a
// waiting long poll against an empty request, and a request behind idle connections against one without them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "base/io/qk_path.h"
#include "bench/ratio.h"
#include "library/content_library_server.h"
#include "library/library_host.h"
#include "library/library_map.h"
#include "library/xml_reply.h"
#include "tests/library/support/cancelling_host.h"
#include "tests/library/support/loopback_connection.h"
#include "tests/support/free_port.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

int ConnectTo(const ZephraContentLibraryCommands& server) {
    return ConnectToLoopback(server.MainPort());
}

/// A GET with the token; the whole reply, read until the server closes.
std::string Request(const ZephraContentLibraryCommands& server, const std::string& query) {
    const int socket = ConnectTo(server);
    const std::string host = "127.0.0.1:" + std::to_string(server.MainPort());
    const std::string request = "GET /apps/qks/api.py?token=" + server.Token() + "&" + query +
                                " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    ::send(socket, request.data(), request.size(), 0);
    return ReadUntilClosed(socket);
}

/// A library with one folder of `count` files.
struct Library {
    explicit Library(int count) {
        QK_Message root;
        QK_Message* folder = root.GetOrAddMessage("My Library")->GetOrAddMessage("My Library/Big");
        for (int i = 0; i < count; ++i)
            folder->Set(("/pictures/some folder/picture " + std::to_string(i) + ".png").c_str(), "");
        root.Save(prefs.Path("LibraryMap.txt").c_str());
        ZephraContentLibraryCommands::Settings settings{prefs.Path(), BuildPath("resources"), FreeLoopbackPort(),
                                                        49152};
        server = std::make_unique<ZephraContentLibraryCommands>(host, settings);
        server->Startup();
        map = std::make_unique<LibraryMap>(prefs.Path("LibraryMap.txt"), "My Library");
        map->Load();
    }

    /// The same scan and reply, built without the server.
    std::string BareListing() const {
        XmlReply reply;
        reply.Open("OK").Attr("op", "scanFolder").Attr("id", "My Library/Big");
        const QK_Message* folder = map->Folder("My Library/Big");
        for (int i = 0; i < folder->CountKeys(); ++i) {
            const std::string key = folder->GetKeyName(i);
            benchmark::DoNotOptimize(QK_Path(key.c_str()).TypeFromExtension());  // the thumbnail's picture
            if (CanWriteXml(key))
                reply.Leaf("Item", {"id", "\"My Library/Big\"::" + key, "label", key.substr(key.rfind('/') + 1),
                                    "segmentId", "", "thumbnail", "http://127.0.0.1:1/virtualContent" + key});
        }
        return reply.Finish();
    }

    TempDir prefs;
    CancellingHost host;
    std::unique_ptr<ZephraContentLibraryCommands> server;
    std::unique_ptr<LibraryMap> map;
};

constexpr const char* kListing = "op=scanFolder&id=My%20Library/Big";

/// As ReportRatio, by the processor time of the whole process: the server's thread and the client's, but not the
/// time that the machine's other work takes from them, which a request of tens of milliseconds meets more often than
/// one of a few. The counter "wall_ratio" gives the best wall times' ratio too.
template <class Subject, class Baseline>
void ReportProcessorRatio(benchmark::State& state, Subject&& subject, Baseline&& baseline) {
    // The kernel adds the time of the server's thread to the process when that thread next waits, which may come
    // after the reply has arrived: the clock is read again once it has surely done so.
    constexpr auto kServerSettles = std::chrono::milliseconds(20);
    double wallSubject = std::numeric_limits<double>::infinity(), wallBaseline = wallSubject;
    const auto timed = [=](auto& work, double& bestWall) {
        const double start = ProcessSeconds();
        bestWall = std::min(bestWall, SecondsOf(work));
        std::this_thread::sleep_for(kServerSettles);
        return ProcessSeconds() - start;
    };
    ReportRatioOfMeasured(
        state, [&] { return timed(subject, wallSubject); }, [&] { return timed(baseline, wallBaseline); });
    state.counters["wall_ratio"] = wallSubject / wallBaseline;
}

void ListingGrowsWithTheFolder(benchmark::State& state) {
    Library small(500);
    Library large(5000);
    ReportProcessorRatio(
        state, [&] { benchmark::DoNotOptimize(Request(*large.server, kListing)); },
        [&] { benchmark::DoNotOptimize(Request(*small.server, kListing)); });
}
BENCHMARK(ListingGrowsWithTheFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

void ListingAgainstTheBareScan(benchmark::State& state) {
    Library large(5000);
    ReportProcessorRatio(
        state, [&] { benchmark::DoNotOptimize(Request(*large.server, kListing)); },
        [&] { benchmark::DoNotOptimize(large.BareListing()); });
}
BENCHMARK(ListingAgainstTheBareScan)->Unit(benchmark::kMillisecond)->Iterations(20);

void ChangeReachesTheLongPoll(benchmark::State& state) {
    Library library(10);
    auto answerToChange = [&] {
        std::thread poll([&] { Request(*library.server, "op=longPoll"); });
        while (!library.server->LongPollWaiting())
            std::this_thread::yield();
        const double seconds = SecondsOf([&] {
            library.server->ProjectChanged(nullptr);
            poll.join();
        });
        return seconds;
    };
    ReportRatioOfMeasured(state, answerToChange,
                          [&] { return SecondsOf([&] { Request(*library.server, "op=poll"); }); });
}
BENCHMARK(ChangeReachesTheLongPoll)->Unit(benchmark::kMillisecond)->Iterations(20);

/// A request with three times as many connections open before it as the server has threads, each saying nothing,
/// against one with none.
void RequestBehindIdleConnections(benchmark::State& state) {
    Library library(10);
    const auto poll = [&] { return SecondsOf([&] { Request(*library.server, "op=poll"); }); };
    const auto behindIdleConnections = [&] {
        std::vector<int> idle;
        for (int i = 0; i < 300; ++i)
            idle.push_back(ConnectTo(*library.server));
        const double seconds = poll();
        for (const int socket : idle)
            ::close(socket);
        // Let the server see them go before the request without them.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return seconds;
    };
    ReportRatioOfMeasured(state, behindIdleConnections, poll);
}
BENCHMARK(RequestBehindIdleConnections)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
