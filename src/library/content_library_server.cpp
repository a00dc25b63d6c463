#include "content_library_server.h"

#include <arpa/inet.h>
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
#include "library/library_http_server.h"

namespace {

constexpr const char* kCommandUri = "/apps/qks/api.py";
constexpr const char* kAssetPrefix = "/assets/";
constexpr const char* kThumbnailPrefix = "/virtualContent/";
constexpr const char* kPagePath = "/Dojo_1.9.1/ContentLibrary/ContentLibrary.html";
constexpr const char* kTokenName = "libraryToken";
constexpr int kMaxServerThreads = 100;
/// A connection that stays silent this long before its request is whole is closed. Such connections wait on one
/// thread of their own, so however many there are, they keep no request from a server thread.
constexpr int kRequestTimeoutMs = 3000;

/// Whether a listening socket can be bound to 127.0.0.1 at the port.
bool PortIsFree(unsigned short port) {
    // The probe is closed again, so the answer holds just for this moment; Startup still handles a
    // server that fails to start.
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
        // Each word gives eight digits, the highest four bits first: 0x1A2B3C4D becomes
        // "1a2b3c4d".
        const unsigned word = device();
        for (int shift = 28; shift >= 0; shift -= 4)
            token += kDigits[(word >> shift) & 0xF];
    }
    return token;
}

constexpr const char* kRefusal = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// fSettings takes over the argument first, so the map's path is built from the member.
ZephraContentLibraryCommands::ZephraContentLibraryCommands(LibraryHost& host, Settings settings)
    : fHost(host),
      fSettings(std::move(settings)),
      fToken(MakeToken()),
      fLibraryMap(fSettings.prefsFolder + "/LibraryMap.txt", QK_App::AppString("/Library/MyLibrary=My Library")) {
    // The labels are set here, before any server thread runs, and not changed later, so handlers
    // read them without a lock.
    fProjectLabel = Label("/Library/MyProject=Current Project");
    fSceneLabel = Label("/Library/Scene=Scene");
    fPanelLabel = Label("/Library/Panel=Panel");
    fProjectScenePrefix = fProjectLabel + "/" + fSceneLabel;
    fMyLibraryLabel = fLibraryMap.TopLabel();
    fLibraryMap.Load();
}

ZephraContentLibraryCommands::~ZephraContentLibraryCommands() {
    // The server threads must have ended before the map is saved, as Save runs here without
    // fMapLock.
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
    // Tries 49152, 49153 and so on by default; when all are taken fMainPort stays 0.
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
    std::string keptAs;
    bool unreadable = false;
    {
        const std::lock_guard lock(fMapLock);
        unreadable = fLibraryMap.TakeUnreadable(keptAs);
    }
    // The library that the user finds empty says why, once.
    if (unreadable)
        fHost.WarnMapUnreadable(keptAs);
    if (!ChoosePort()) {
        fHost.WarnNoPort();
        return false;
    }
    LibraryHttpServer::Options options;
    options.port = fMainPort;
    options.workers = kMaxServerThreads;
    options.idleTimeoutMs = kRequestTimeoutMs;
    fServer = LibraryHttpServer::Start(std::move(options), [this](LibraryRequest& request) { Dispatch(request); });
    if (!fServer) {
        fHost.WarnNoPort();
        return false;
    }
    return true;
}

// Does nothing without a server, so Startup and the destructor can call it whether or not one
// runs.
void ZephraContentLibraryCommands::Shutdown() {
    if (!fServer)
        return;
    {
        // LongPoll tests fShuttingDown under this lock before it sleeps; a flag set without it
        // could slip between test and sleep, and the wake-up would be lost.
        const std::lock_guard lock(fMapLock);
        fShuttingDown = true;
    }
    fChanged.notify_all();
    AbandonOpenQuestion();
    // Every wait of a handler now ends at once. Server threads may still be waiting for the main thread: keep serving
    // it while the server stops, so that each of their waits ends (with "no") and the threads can be joined.
    std::atomic<bool> stopped = false;
    // Stop waits for the handlers, so it gets a thread of its own and leaves this one free;
    // `stopped` outlives that thread because of the join below.
    std::thread stopper([this, &stopped] {
        fServer->Stop();
        stopped = true;
    });
    if (QK_IsMainThread())
        WaitServingMainThread([&stopped] { return stopped.load(); });
    stopper.join();
    fServer.reset();
}

std::string ZephraContentLibraryCommands::PageAddress() const {
    return "http://127.0.0.1:" + std::to_string(fMainPort) + kPagePath + "?token=" + fToken;
}

bool ZephraContentLibraryCommands::AddressedToUs(const LibraryRequest& request) const {
    // An exact match: "localhost:11830" is refused, and so is a request without a Host.
    const std::string* host = request.Header("Host");
    return host && *host == "127.0.0.1:" + std::to_string(fMainPort);
}

bool ZephraContentLibraryCommands::Authorized(const LibraryRequest& request) const {
    if (!AddressedToUs(request))
        return false;
    if (const std::string* cookies = request.Header("Cookie")) {
        // The Cookie header may hold the name more than once, and one right value is enough;
        // without one the query's token decides, as in the address from PageAddress.
        for (const std::string& value : CookieValues(*cookies, kTokenName)) {
            if (SameSecret(value, fToken))
                return true;
        }
    }
    const std::optional<std::string> given = FormVariable(request.Query(), "token");
    return given && SameSecret(*given, fToken);
}

void ZephraContentLibraryCommands::Dispatch(LibraryRequest& request) {
    // The page's files too: a page elsewhere whose name leads to 127.0.0.1 must not read them.
    if (!AddressedToUs(request)) {
        request.Write(kRefusal);
        return;
    }
    const std::string& uri = request.Path();
    if (uri == kCommandUri || StartsWith(uri, kAssetPrefix) || StartsWith(uri, kThumbnailPrefix))
        HandleRequest(request);
    else
        ServeFile(request, fSettings.resourceFolder);
}

void ZephraContentLibraryCommands::HandleRequest(LibraryRequest& request) {
    if (!Authorized(request)) {
        request.Write(kRefusal);
        return;
    }
    LibraryConnection connection(request);
    const std::string& uri = request.Path();
    // The thumbnail path keeps the prefix's last slash: the prefix has 16 characters, and
    // substr(15) turns "/virtualContent/Users/a.png" into "/Users/a.png".
    if (uri == kCommandUri)
        HandleCommand(connection.GetVar("op"), connection);
    else if (StartsWith(uri, kAssetPrefix))
        ServeAsset(connection, uri);
    else
        ServeThumbnail(connection, uri.substr(std::strlen(kThumbnailPrefix) - 1));
}

std::string ZephraContentLibraryCommands::ResourcePath(const std::string& name) const {
    return fSettings.resourceFolder + "/Library RSRC/" + name;
}
