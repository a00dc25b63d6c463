#include "content_library_server.h"

#include <arpa/inet.h>
#include <civetweb.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "base/thread/main_thread.h"
#include "gui/window/qk_app.h"
#include "library/library_connection.h"
#include "library/library_host.h"

namespace {

constexpr const char* kCommandUri = "/apps/qks/api.py";
constexpr const char* kAssetPrefix = "/assets/";
constexpr const char* kThumbnailPrefix = "/virtualContent/";
constexpr const char* kPagePath = "/Dojo_1.9.1/ContentLibrary/ContentLibrary.html";
constexpr const char* kTokenName = "libraryToken";
constexpr int kMaxServerThreads = 100;
/// A connection that has not sent its whole request head by then is closed, so that connections left idle cannot keep
/// every server thread waiting.
constexpr int kRequestTimeoutMs = 3000;

/// Whether a listening socket can be bound to 127.0.0.1 at the port.
bool PortIsFree(unsigned short port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free =
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(probe, 128) == 0;
    ::close(probe);
    return free;
}

/// 128 random bits as 32 hex digits.
std::string MakeToken() {
    std::random_device device;
    std::string token;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        const unsigned word = device();
        for (int shift = 28; shift >= 0; shift -= 4)
            token += kDigits[(word >> shift) & 0xF];
    }
    return token;
}

/// Connects to the port and hangs up at once.
void WakeListener(unsigned short port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(socket);
}

int OnRequest(mg_connection* connection, void* server) {
    return static_cast<ZephraContentLibraryCommands*>(server)->HandleRequest(connection);
}

int Refuse(mg_connection* connection) {
    mg_printf(connection, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return 403;
}

/// Before every request, the page's files too: a page elsewhere whose name leads to 127.0.0.1 must not read them.
int OnBeginRequest(mg_connection* connection) {
    const mg_request_info* info = mg_get_request_info(connection);
    const auto* server = static_cast<const ZephraContentLibraryCommands*>(info ? info->user_data : nullptr);
    return server && server->AddressedToUs(connection) ? 0 : Refuse(connection);
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

ZephraContentLibraryCommands::ZephraContentLibraryCommands(LibraryHost& host, Settings settings)
    : fHost(host),
      fSettings(std::move(settings)),
      fToken(MakeToken()),
      fLibraryMap(fSettings.prefsFolder + "/LibraryMap.txt", QK_App::AppString("/Library/MyLibrary=My Library")) {
    fProjectLabel = Label("/Library/MyProject=Current Project");
    fSceneLabel = Label("/Library/Scene=Scene");
    fPanelLabel = Label("/Library/Panel=Panel");
    fProjectScenePrefix = fProjectLabel + "/" + fSceneLabel;
    fMyLibraryLabel = fLibraryMap.TopLabel();
    fLibraryMap.Load();
}

ZephraContentLibraryCommands::~ZephraContentLibraryCommands() {
    Shutdown();
    fLibraryMap.Save();
}

std::string ZephraContentLibraryCommands::Label(const char* keyAndDefault) const {
    return QK_App::AppString(keyAndDefault);
}

bool ZephraContentLibraryCommands::ChoosePort() {
    fMainPort = 0;
    if (PortIsFree(fSettings.firstPort)) {
        fMainPort = fSettings.firstPort;
        return true;
    }
    for (unsigned port = fSettings.fallbackPort; port <= 65534; ++port) {
        if (PortIsFree(static_cast<unsigned short>(port))) {
            fMainPort = static_cast<unsigned short>(port);
            return true;
        }
    }
    return false;
}

bool ZephraContentLibraryCommands::Startup() {
    Shutdown();
    fShuttingDown = false;
    if (!ChoosePort()) {
        fHost.WarnNoPort();
        return false;
    }
    const std::string ports = "127.0.0.1:" + std::to_string(fMainPort);
    const std::string threads = std::to_string(kMaxServerThreads);
    const std::string timeout = std::to_string(kRequestTimeoutMs);
    const char* options[] = {"listening_ports",
                             ports.c_str(),
                             "document_root",
                             fSettings.resourceFolder.c_str(),
                             "num_threads",
                             threads.c_str(),
                             "enable_directory_listing",
                             "no",
                             "enable_keep_alive",
                             "no",
                             "request_timeout_ms",
                             timeout.c_str(),
                             nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = OnBeginRequest;
    fServer = mg_start(&callbacks, this, options);
    if (!fServer) {
        fHost.WarnNoPort();
        return false;
    }
    for (const char* uri : {kCommandUri, "/assets/", "/virtualContent/"})
        mg_set_request_handler(fServer, uri, OnRequest, this);
    return true;
}

void ZephraContentLibraryCommands::Shutdown() {
    if (!fServer)
        return;
    {
        const std::lock_guard lock(fMapLock);
        fShuttingDown = true;
    }
    fChanged.notify_all();
    AbandonOpenQuestion();
    // Every wait of a handler now ends at once; let the replies go out before the server stops writing them, for a
    // second at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    const auto repliesSent = [this, deadline] {
        return fRequestsInHandler == 0 || std::chrono::steady_clock::now() > deadline;
    };
    WaitServingMainThread(repliesSent);
    // Server threads may be waiting for the main thread: keep serving it while the server stops, so that each of
    // their waits ends (with "no") and the threads can be joined.
    std::atomic<bool> stopped = false;
    std::thread stopper([this, &stopped] {
        mg_stop(fServer);
        stopped = true;
    });
    // The server's listener sleeps for seconds between looks at its stop flag; a connection wakes it.
    std::thread waker([this, &stopped] {
        while (!stopped) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            WakeListener(fMainPort);
        }
    });
    if (QK_IsMainThread())
        WaitServingMainThread([&stopped] { return stopped.load(); });
    stopper.join();
    waker.join();
    fServer = nullptr;
}

std::string ZephraContentLibraryCommands::PageAddress() const {
    return "http://127.0.0.1:" + std::to_string(fMainPort) + kPagePath + "?token=" + fToken;
}

bool ZephraContentLibraryCommands::AddressedToUs(mg_connection* connection) const {
    const char* host = mg_get_header(connection, "Host");
    return host && std::string(host) == "127.0.0.1:" + std::to_string(fMainPort);
}

bool ZephraContentLibraryCommands::Authorized(mg_connection* connection) const {
    if (!AddressedToUs(connection))
        return false;
    char cookie[64] = {};
    const char* cookies = mg_get_header(connection, "Cookie");
    if (cookies && mg_get_cookie(cookies, kTokenName, cookie, sizeof cookie) > 0 && fToken == cookie)
        return true;
    const mg_request_info* info = mg_get_request_info(connection);
    char given[64] = {};
    return info && info->query_string &&
           mg_get_var(info->query_string, std::strlen(info->query_string), "token", given, sizeof given) > 0 &&
           fToken == given;
}

int ZephraContentLibraryCommands::HandleRequest(mg_connection* connection) {
    ++fRequestsInHandler;
    struct Leaving {
        std::atomic<int>& count;
        ~Leaving() { --count; }
    } leaving{fRequestsInHandler};
    if (!Authorized(connection))
        return Refuse(connection);
    LibraryConnection request(connection);
    const std::string uri = request.Uri();
    if (uri == kCommandUri)
        HandleCommand(request.GetVar("op"), request);
    else if (StartsWith(uri, kAssetPrefix))
        ServeAsset(request, uri);
    else if (StartsWith(uri, kThumbnailPrefix))
        ServeThumbnail(request, uri.substr(std::strlen(kThumbnailPrefix) - 1));
    return 200;
}

std::string ZephraContentLibraryCommands::ResourcePath(const std::string& name) const {
    return fSettings.resourceFolder + "/Library RSRC/" + name;
}
