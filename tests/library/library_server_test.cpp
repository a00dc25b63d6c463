// The library server's protocol, spoken to by curl and checked by xmllint, with a stand-in for the program.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/message/qk_message.h"
#include "base/util/scope_guard.h"
#include "library/content_library_server.h"
#include "library/library_host.h"
#include "library/library_ids.h"
#include "tests/library/support/loopback_connection.h"
#include "tests/support/found.h"
#include "tests/support/free_port.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

/// While set, the folders behave as those of a file system that can neither refuse to replace in a rename nor make
/// links, as shares of other systems do.
std::atomic<bool> gWithoutLinksOrSafeRenames = false;

}  // namespace

// These take the place of the C library's own in this program, so that the library's map is kept aside as it is on
// such a file system.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (gWithoutLinksOrSafeRenames && flags != 0)
        return errno = EINVAL, -1;
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int link(const char* from, const char* to) {
    if (gWithoutLinksOrSafeRenames)
        return errno = EPERM, -1;
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

/// While set, no file reaches the disk, as on a failing disk or a share that reports its failures only there.
std::atomic<bool> gFlushesFail = false;
/// While set, the files do, but no name that a folder holds.
std::atomic<bool> gFolderFlushesFail = false;

bool IsFolder(int descriptor) {
    struct stat status;
    return ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

extern "C" int fsync(int descriptor) {
    if (gFlushesFail || (gFolderFlushesFail && IsFolder(descriptor)))
        return errno = EIO, -1;
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}

namespace {

/// Answers the server's questions as a test sets them, and records what the server asked of it.
class StandInHost : public LibraryHost {
public:
    bool ConfirmDelete() override { return Record("confirm"), fYes; }
    std::optional<std::string> AskFolderName(const std::string&) override {
        Record("name");
        const std::lock_guard lock(fLock);
        if (!fNames.empty()) {
            std::string next = fNames.front();
            fNames.erase(fNames.begin());
            return next;
        }
        return fName;
    }
    bool AskAddToMyLibrary() override { return Record("addInstead"), fYes; }
    void WarnProjectReadOnly() override { Record("readOnly"); }
    void WarnFolderExists() override { Record("exists"); }
    void WarnFolderNameRefused() override { Record("badName"); }
    void WarnFolderGone() override { Record("gone"); }
    void WarnNotSaved() override { Record("notSaved"); }
    std::vector<std::string> ChooseFiles() override { return Record("choose"), std::vector<std::string>(); }
    void AddToStory(const std::string& path) override { Record("add " + path); }
    void OpenAddress(const std::string& url) override { Record("open " + url); }
    void RevealFile(const std::string& path) override { Record("reveal " + path); }
    void PreviewSound(const std::string& path) override { Record("sound " + path); }
    bool IsInsideWindow(int x, int y) override { return x >= 0 && y >= 0 && x <= 400 && y <= 300; }
    void WarnNoPort() override { Record("noPort"); }
    void WarnMapUnreadable(const std::string& keptAs) override { Record("unreadable " + keptAs); }

    std::vector<std::string> Calls() {
        const std::lock_guard lock(fLock);
        return fCalls;
    }

    /// The name typed for the next new folder; nothing cancels.
    void Name(std::optional<std::string> name) {
        const std::lock_guard lock(fLock);
        fName = std::move(name);
    }
    /// The names typed for the next new folders, one each, before that.
    void Names(std::vector<std::string> names) {
        const std::lock_guard lock(fLock);
        fNames = std::move(names);
    }

    std::atomic<bool> fYes = true;

private:
    void Record(const std::string& call) {
        const std::lock_guard lock(fLock);
        fCalls.push_back(call);
    }
    std::mutex fLock;
    std::vector<std::string> fCalls;
    std::optional<std::string> fName;
    std::vector<std::string> fNames;
};

struct Reply {
    int status = 0;
    std::string body;
};

class LibraryServerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    /// A server of the library in `folder`, on a free port.
    static ZephraContentLibraryCommands::Settings SettingsFor(const std::string& folder) {
        ZephraContentLibraryCommands::Settings settings;
        settings.prefsFolder = folder;
        settings.resourceFolder = BuildPath("resources");
        settings.firstPort = FreeLoopbackPort();
        return settings;
    }

    void Start(const std::string& mapText = {}) {
        if (!mapText.empty())
            fPrefs.Write("LibraryMap.txt", mapText);
        fServer = std::make_unique<ZephraContentLibraryCommands>(fHost, SettingsFor(fPrefs.Path()));
        ASSERT_TRUE(fServer->Startup());
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(fServer->MainPort()); }

    /// A request with the token, unless `withToken` is false; `extra` are further curl arguments.
    Reply Get(const std::string& path, bool withToken = true, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"curl", "-s", "-o", "-", "-w", "\n%{http_code}", "--max-time", "20"};
        if (withToken)
            arguments.insert(arguments.end(), {"--cookie", "libraryToken=" + fServer->Token()});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(Base() + path);
        const ProgramResult result = RunProgram(arguments);
        Reply reply;
        const size_t last = result.output.rfind('\n');
        reply.status = std::atoi(result.output.c_str() + last + 1);
        reply.body = result.output.substr(0, last);
        return reply;
    }

    /// A command, its variables sent as a form; the body must be well-formed XML.
    std::string Command(const std::string& op, const std::vector<std::pair<std::string, std::string>>& vars = {}) {
        std::vector<std::string> extra = {"--data-urlencode", "op=" + op};
        for (const auto& [name, value] : vars)
            extra.insert(extra.end(), {"--data-urlencode", name + "=" + value});
        const Reply reply = Get("/apps/qks/api.py", true, extra);
        EXPECT_EQ(reply.status, 200) << op;
        EXPECT_TRUE(IsWellFormed(reply.body)) << op << ": " << reply.body;
        return reply.body;
    }

    bool IsWellFormed(const std::string& xml) {
        const std::string file = fPrefs.Write("reply.xml", xml);
        return RunProgram({"xmllint", "--noout", file}).status == 0;
    }

    void WaitForLongPoll() {
        for (int attempt = 0; attempt < 600 && !fServer->LongPollWaiting(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fServer->LongPollWaiting());
    }

    std::string MapOnDisk() { return ReadWholeFile(fPrefs.Path("LibraryMap.txt")); }

    TempDir fPrefs;
    TempDir fFiles;
    StandInHost fHost;
    std::unique_ptr<ZephraContentLibraryCommands> fServer;
};

/// A library map file's text: folders given by their whole keys, each with its files.
std::string MapText(const std::vector<std::pair<std::string, std::vector<std::string>>>& folders) {
    QK_Message root;
    for (const auto& [key, files] : folders) {
        QK_Message* parent = &root;
        for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
            parent = parent->GetOrAddMessage(key.substr(0, slash).c_str());
        QK_Message* folder = parent->GetOrAddMessage(key.c_str());
        for (const std::string& file : files)
            folder->Set(file.c_str(), "");
    }
    TempDir scratch;
    EXPECT_TRUE(root.Save(scratch.Path("map.txt").c_str()));
    return ReadWholeFile(scratch.Path("map.txt"));
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

/// The local addresses that listen for TCP on `port`, as the kernel's tables write them: "0100007F" is 127.0.0.1 on
/// this byte order, and "00000000000000000000000000000000" every IPv6 address.
std::vector<std::string> ListeningAddresses(unsigned short port) {
    constexpr const char* kListen = "0A";  // the state column's TCP_LISTEN
    char portText[8];
    std::snprintf(portText, sizeof portText, ":%04X", port);
    std::vector<std::string> addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream lines(ReadWholeFile(table));
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == kListen && local.ends_with(portText))
                addresses.push_back(local.substr(0, local.size() - std::strlen(portText)));
        }
    }
    return addresses;
}

TEST_F(LibraryServerTest, ListensOnLoopbackOnlyAndChecksTokenAndHost) {
    char loopback[9];  // the kernel prints an address as the number that its bytes in memory make
    std::snprintf(loopback, sizeof loopback, "%08X", htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ListeningAddresses(fServer->MainPort()), std::vector<std::string>{loopback});

    const std::string command = "/apps/qks/api.py?op=poll";
    EXPECT_EQ(Get(command).status, 200);
    EXPECT_EQ(Get(command, false).status, 403);
    EXPECT_EQ(Get(command, false, {"--cookie", "libraryToken=00000000000000000000000000000000"}).status, 403);
    EXPECT_EQ(Get(command + "&token=" + fServer->Token(), false).status, 200);
    EXPECT_EQ(Get(command + "&token=" + fServer->Token().substr(1), false).status, 403);
    // A browser sends a cookie for each path that set one: a stale one before ours must not lock the page out.
    EXPECT_EQ(Get(command, false,
                  {"--cookie", "libraryToken=00000000000000000000000000000000; libraryToken=" + fServer->Token()})
                  .status,
              200);
    EXPECT_EQ(Get(command, true, {"-H", "Host: evil.example:80"}).status, 403);
    EXPECT_EQ(Get("/assets/search.png", false).status, 403);
    EXPECT_EQ(Get("/virtualContent/etc/passwd", false).status, 403);
    // The page itself needs neither.
    const Reply page = Get("/Dojo_1.9.1/ContentLibrary/ContentLibrary.html", false);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("ContentLibrary.js"), std::string::npos);
    EXPECT_EQ(fServer->Token().size(), 32u);
}

TEST_F(LibraryServerTest, EveryRequestMustNameTheLibraryAsItsHost) {
    const std::string page = "/Dojo_1.9.1/ContentLibrary/ContentLibrary.html";
    const std::string other = "Host: 127.0.0.1:" + std::to_string(FreeLoopbackPort());
    // The page, its scripts and a file that is not there are the server's own files, served to nobody else.
    for (const std::string& path :
         {page, std::string("/Dojo_1.9.1/ContentLibrary/ContentLibrary.js"), std::string("/no/such/file"),
          std::string("/apps/qks/api.py?op=poll"), std::string("/assets/search.png")}) {
        SCOPED_TRACE(path);
        for (const std::string& host : {std::string("Host: evil.example"), other, std::string("Host:")}) {
            const Reply reply = Get(path, true, {"-H", host});
            EXPECT_EQ(reply.status, 403) << host;
            EXPECT_EQ(reply.body, "") << host;
        }
    }
    EXPECT_EQ(Get(page, false).status, 200);
}

int ConnectTo(unsigned short port) {
    const int socket = ConnectToLoopback(port);
    EXPECT_GE(socket, 0);
    return socket;
}

void SendAll(int socket, std::string_view text) {
    EXPECT_EQ(::send(socket, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

/// All that the server sends until it closes, for at most 20 seconds of silence.
std::string ReadToEnd(int socket) {
    const timeval wait{20, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return ReadUntilClosed(socket);
}

/// The request sent as it stands, in pieces `pause` apart; the whole reply.
std::string Exchange(unsigned short port, const std::vector<std::string>& pieces,
                     std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    const int socket = ConnectTo(port);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(pause);
        SendAll(socket, pieces[i]);
    }
    return ReadToEnd(socket);
}

/// Connected to the port, each having said `said` and then nothing more.
class IdleConnections {
public:
    IdleConnections(unsigned short port, int count, const std::string& said = "") {
        for (int i = 0; i < count; ++i) {
            fSockets.push_back(ConnectTo(port));
            if (!said.empty())
                SendAll(fSockets.back(), said);
        }
    }
    ~IdleConnections() {
        for (const int socket : fSockets)
            ::close(socket);
    }
    /// How many the server has closed by now.
    int ClosedAlready() const {
        int closed = 0;
        for (const int socket : fSockets) {
            char byte;
            closed += ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
        }
        return closed;
    }
    /// How many the server has closed, looking for at most `seconds` at each.
    int ClosedByServer(int seconds) const {
        int closed = 0;
        for (const int socket : fSockets) {
            const timeval wait{seconds, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char bytes[256];
            ssize_t got = 0;
            while ((got = ::recv(socket, bytes, sizeof bytes, 0)) > 0) {
            }
            closed += got == 0;
        }
        return closed;
    }

private:
    std::vector<int> fSockets;
};

TEST_F(LibraryServerTest, ConnectionsThatSendNoWholeRequestAreClosedAndKeepNoOneWaiting) {
    const unsigned short port = fServer->MainPort();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string cookie = "Cookie: libraryToken=" + fServer->Token() + "\r\n";
    // Three times as many as the server has threads: silent, stopping in the middle of their request's head, and
    // stopping before the body that their head announces.
    const auto opened = std::chrono::steady_clock::now();
    const IdleConnections silent(port, 150);
    const IdleConnections halfway(port, 75, "GET /apps/qks/api.py?op=poll HTTP/1.1\r\n" + host);
    const IdleConnections bodiless(
        port, 75, "POST /apps/qks/api.py HTTP/1.1\r\n" + host + cookie + "Content-Length: 7\r\n\r\nop=");

    // A sender slower than the server's time-out as a whole, though never silent that long, is served.
    std::string slowReply;
    std::thread slow([&] {
        const std::string body = "op=poll";
        slowReply = Exchange(port,
                             {"POST /apps/qks/api.py HTTP/1.1\r\n", host + cookie,
                              "Content-Length: " + std::to_string(body.size()) + "\r\n", "\r\n", "op=", "poll"},
                             std::chrono::milliseconds(800));
    });

    // A request now is answered at once, while every idle connection is still open: before the time-out that
    // closes them could have freed a thread for it.
    const std::string reply = Exchange(port, {"GET /apps/qks/api.py?op=poll HTTP/1.1\r\n" + host + cookie + "\r\n"});
    const auto answeredAfter = std::chrono::steady_clock::now() - opened;
    RecordProperty("answeredAfterMs",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(answeredAfter).count()));
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
    EXPECT_NE(reply.find("<OK"), std::string::npos) << reply;
    EXPECT_EQ(silent.ClosedAlready() + halfway.ClosedAlready() + bodiless.ClosedAlready(), 0);

    EXPECT_EQ(silent.ClosedByServer(20), 150);
    EXPECT_EQ(halfway.ClosedByServer(20), 75);
    EXPECT_EQ(bodiless.ClosedByServer(20), 75);
    slow.join();
    EXPECT_NE(slowReply.find("<OK"), std::string::npos) << slowReply;
}

TEST_F(LibraryServerTest, RequestsAmidAFloodOfNewConnectionsAreAnswered) {
    // Two threads open connections that say nothing as fast as they can, a few hundred of them open at a time: far
    // more than the server keeps waiting, so that it must close some to make room, but never a request on its way.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const unsigned short port = fServer->MainPort();
    std::atomic<bool> flooding = true;
    std::atomic<int> opened = 0;
    std::vector<std::thread> flood;
    for (int thread = 0; thread < 2; ++thread) {
        flood.emplace_back([&] {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            std::deque<int> open;
            while (flooding) {
                const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
                if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    open.push_back(socket);
                    ++opened;
                } else if (socket >= 0) {
                    ::close(socket);
                }
                for (; open.size() > 700; open.pop_front())
                    ::close(open.front());
            }
            for (const int socket : open)
                ::close(socket);
        });
    }
    for (int attempt = 0; attempt < 400 && opened < 2000; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(opened, 2000);

    const std::string request = "GET /apps/qks/api.py?op=poll HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nCookie: libraryToken=" + fServer->Token() + "\r\n\r\n";
    int answered = 0;
    for (int round = 0; round < 20; ++round)
        answered += Exchange(port, {request}).find("<OK") != std::string::npos;
    flooding = false;
    for (std::thread& thread : flood)
        thread.join();
    EXPECT_EQ(answered, 20);
    RecordProperty("floodConnections", opened.load());
}

TEST_F(LibraryServerTest, WhatUnfinishedRequestsHoldTogetherIsBounded) {
    // Bodies of nearly the most that one request may send, each kept from its end by a byte now and then: more than
    // the server holds for all of them together. It closes the oldest, and a request that comes now is answered.
    constexpr int kSenders = 20;
    constexpr size_t kLength = 4 * 1024 * 1024;
    const unsigned short port = fServer->MainPort();
    const std::string head = "POST /apps/qks/api.py HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                             "\r\nContent-Length: " + std::to_string(kLength) + "\r\n\r\n";
    const std::string body(kLength - 1000, 'x');
    std::vector<int> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(ConnectTo(port));
        SendAll(senders.back(), head + body);
    }
    const auto closedByServer = [&senders] {
        int closed = 0;
        for (const int socket : senders) {
            char byte;
            const ssize_t got = ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            closed += got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        return closed;
    };
    for (int attempt = 0; attempt < 100 && closedByServer() < 4; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const int socket : senders)
            ::send(socket, "x", 1, MSG_NOSIGNAL);  // never silent for the server's time-out
    }
    EXPECT_GE(closedByServer(), 4);
    EXPECT_LT(closedByServer(), kSenders);

    const std::string reply =
        Exchange(port, {"POST /apps/qks/api.py HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nCookie: libraryToken=" + fServer->Token() + "\r\nContent-Length: 7\r\n\r\nop=poll"});
    EXPECT_NE(reply.find("<OK"), std::string::npos) << reply;
    for (const int socket : senders)
        ::close(socket);
}

TEST_F(LibraryServerTest, MalformedRequestsAndPathsOutsideTheResourcesAreRefused) {
    const unsigned short port = fServer->MainPort();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string page = "/Dojo_1.9.1/ContentLibrary/ContentLibrary.html";
    const std::string passwd = "/etc/passwd";
    struct Case {
        std::string request;
        std::string status;
    };
    const Case cases[] = {
        {"GET " + page + " HTTP/1.1\r\n" + host + "\r\n", "200 OK"},
        {"GET /Dojo_1.9.1/../ContentLibrary/./../Dojo_1.9.1/ContentLibrary/ContentLibrary.html HTTP/1.1\r\n" + host +
             "\r\n",
         "200 OK"},
        {"GET /../../../../../.." + passwd + " HTTP/1.1\r\n" + host + "\r\n", "404 "},
        {"GET /Dojo_1.9.1/%2e%2e/%2E%2E/%2e%2e/%2e%2e/%2e%2e" + passwd + " HTTP/1.1\r\n" + host + "\r\n", "404 "},
        {"GET /Dojo_1.9.1/..%2f..%2f..%2f..%2f..%2f..%2fetc%2fpasswd HTTP/1.1\r\n" + host + "\r\n", "404 "},
        {"GET /Dojo_1.9.1/ContentLibrary/ HTTP/1.1\r\n" + host + "\r\n", "404 "},
        {"GET /a%00b HTTP/1.1\r\n" + host + "\r\n", "400 "},
        {"GET /a%zz HTTP/1.1\r\n" + host + "\r\n", "400 "},
        {"GET http://127.0.0.1/ HTTP/1.1\r\n" + host + "\r\n", "400 "},
        {"NOT A REQUEST\r\n\r\n", "400 "},
        {"GET / HTTP/1.1\r\n" + host + "No colon here\r\n\r\n", "400 "},
        {"GET " + page + " HTTP/1.1\r\n\r\n", "403 "},
        {"DELETE " + page + " HTTP/1.1\r\n" + host + "\r\n", "405 "},
        {"POST /apps/qks/api.py HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "411 "},
        {"POST /apps/qks/api.py HTTP/1.1\r\n" + host + "Content-Length: 999999999\r\n\r\n", "413 "},
        {"POST /apps/qks/api.py HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", "400 "},
        {"GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(20000, 'x') + "\r\n\r\n", "431 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 120));
        const std::string reply = Exchange(port, {c.request});
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 " + c.status)) << reply.substr(0, 200);
        EXPECT_EQ(reply.find("root:"), std::string::npos);
    }

    // A page's headers alone, for HEAD; a body that waits to be asked for, and form names in any case.
    const std::string head = Exchange(port, {"HEAD " + page + " HTTP/1.1\r\n" + host + "\r\n"});
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_NE(head.find("Content-Type: text/html"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
    const int waiting = ConnectTo(port);
    SendAll(waiting, "POST /apps/qks/api.py?op=nothing HTTP/1.1\r\n" + host + "Cookie: libraryToken=" +
                         fServer->Token() + "\r\nExpect: 100-continue\r\nContent-Length: 7\r\n\r\n");
    char asked[64] = {};
    const timeval wait{20, 0};
    ::setsockopt(waiting, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    EXPECT_GT(::recv(waiting, asked, sizeof asked - 1, 0), 0);
    EXPECT_STREQ(asked, "HTTP/1.1 100 Continue\r\n\r\n");
    SendAll(waiting, "OP=poll");
    EXPECT_NE(ReadToEnd(waiting).find("<OK"), std::string::npos);
}

TEST_F(LibraryServerTest, TakesTheNextPortWhenTheFirstIsTaken) {
    const unsigned short taken = fServer->MainPort();
    StandInHost host;
    ZephraContentLibraryCommands::Settings settings = SettingsFor(fPrefs.Path());
    settings.firstPort = taken;
    settings.fallbackPort = FreeLoopbackPort();
    ZephraContentLibraryCommands second(host, settings);
    ASSERT_TRUE(second.Startup());
    EXPECT_NE(second.MainPort(), taken);
    EXPECT_GE(second.MainPort(), settings.fallbackPort);
    EXPECT_NE(second.PageAddress().find(":" + std::to_string(second.MainPort()) + "/"), std::string::npos);

    // With every port taken it warns and does not start.
    settings.firstPort = taken;
    settings.fallbackPort = 65535;
    ZephraContentLibraryCommands third(host, settings);
    EXPECT_FALSE(third.Startup());
    EXPECT_EQ(host.Calls(), std::vector<std::string>{"noPort"});
}

TEST_F(LibraryServerTest, ListingsAreWellFormedAndInInsertionOrder) {
    fServer.reset();
    std::vector<std::string> many;
    for (int i = 499; i >= 0; --i)
        many.push_back("/pics/file" + std::to_string(i) + ".png");
    Start(MapText(
        {{"My Library", {"/odd/amp&amp<angle>'s.png", "/odd/bad\xff\xfe.png", "/odd/ctl\x01.png", "/odd/ok.png"}},
         {"My Library/Big", many}}));

    const std::string big = Command("scanFolder", {{"id", "My Library/Big"}});
    EXPECT_EQ(Count(big, "<Item "), 500u);
    EXPECT_LT(big.find("file499.png"), big.find("file0.png"));
    EXPECT_EQ(big.rfind("<?xml", 0), 0u);

    const std::string top = Command("scanFolder", {{"id", "My Library"}});
    EXPECT_NE(top.find(R"(<Folder id="My Library/Big" label="Big" segmentId="" thumbnail=""/>)"), std::string::npos);
    // What XML cannot carry of a name shows as U+FFFD; the rest is escaped.
    EXPECT_EQ(Count(top, "<Item "), 4u) << top;
    EXPECT_NE(top.find("label=\"bad\xEF\xBF\xBD\xEF\xBF\xBD.png\""), std::string::npos) << top;
    EXPECT_NE(top.find("label=\"ctl\xEF\xBF\xBD.png\""), std::string::npos) << top;
    EXPECT_NE(top.find("amp&amp;amp&lt;angle&gt;&apos;s.png"), std::string::npos) << top;

    const std::string category = Command("scanCategory", {{"id", "currentproject"}});
    EXPECT_LT(category.find("Current Project"), category.find("My Library"));
}

// An id that the page did not get from us, as any program on the machine may send, comes back only when XML can
// carry it.
TEST_F(LibraryServerTest, RepliesLeaveOutIdsThatXmlCannotCarry) {
    for (const char* id : {"ctl\x01", "bad\xff\xfe", "\"My Library\"::/a/cut\xc3"}) {
        SCOPED_TRACE(testing::PrintToString(id));
        for (const char* op : {"queryItemOps", "addItem", "doubleClickItem", "showInFinder"})
            EXPECT_EQ(Command(op, {{"id", id}}).find(id), std::string::npos) << op;
    }
    EXPECT_NE(Command("queryItemOps", {{"id", "a&b"}}).find(R"(id="a&amp;b")"), std::string::npos);
}

TEST_F(LibraryServerTest, ProjectFoldersAndThumbnails) {
    auto project = std::make_unique<QK_Message>();
    auto page = std::make_unique<QK_Message>();
    page->Set("Name", "Opening");
    const std::string picture =
        fFiles.Write("a #1%.png", ReadWholeFile(BuildPath("resources/Library RSRC/search.png")));
    page->Set("1", picture.c_str());
    page->Set("BM__1", "");
    project->Set("1", std::move(page));
    project->Set("2", "/elsewhere/song.wav");
    // An alias shows what it stands for.
    const std::string alias = fFiles.Path("voice");
    std::filesystem::create_symlink(fFiles.Write("voice.wav", "RIFF"), alias);
    project->Set("3", alias.c_str());
    // A page whose name, read from an older story, is no UTF-8 is shown with U+FFFD for what is not.
    auto older = std::make_unique<QK_Message>();
    older->Set("Name", "Caf\xe9");
    project->Set("4", std::move(older));
    fServer->SetProjectMap(std::move(project));

    const std::string root = Command("scanFolder", {{"id", "Current Project"}});
    EXPECT_EQ(Count(root, "AudioIcon.png"), 2u) << root;
    EXPECT_NE(root.find(R"(<Folder id="Current Project/Scene 1" label="Opening")"), std::string::npos) << root;
    EXPECT_NE(root.find("<Folder id=\"Current Project/Scene 4\" label=\"Caf\xEF\xBF\xBD\""), std::string::npos) << root;
    EXPECT_NE(root.find("AudioIcon.png"), std::string::npos);
    const std::string scene = Command("scanFolder", {{"id", "Current Project/Scene 1"}});
    const std::string encoded = "a%20%231%25.png";
    ASSERT_NE(scene.find(encoded), std::string::npos) << scene;
    EXPECT_EQ(Command("scanFolder", {{"id", "Current Project/Scene 7"}}).find("<Item"), std::string::npos);

    // The listed picture is served with a header; a file that no map lists is not.
    const size_t start = scene.find("/virtualContent");
    const std::string url = scene.substr(start, scene.find('"', start) - start);
    const Reply thumbnail = Get(url, true, {"-D", "-"});
    EXPECT_NE(thumbnail.body.find("Content-Type: image/png"), std::string::npos);
    EXPECT_NE(thumbnail.body.find("Content-Length: "), std::string::npos);
    EXPECT_NE(thumbnail.body.find(ReadWholeFile(picture)), std::string::npos);
    const Reply other = Get("/virtualContent" + library_ids::UrlPath(BuildPath("resources/KeyBindings.json")));
    EXPECT_EQ(other.body, ReadWholeFile(BuildPath("resources/missing_img.png")));

    EXPECT_EQ(Get("/assets/catIconcurrentprojectSelected.png").body,
              ReadWholeFile(BuildPath("resources/Library RSRC/catIconcurrentprojectSelected.png")));
    EXPECT_EQ(Get("/assets/x/search.png").body, ReadWholeFile(BuildPath("resources/Library RSRC/missing_img.png")));
}

TEST_F(LibraryServerTest, SearchFindsNamesIgnoringCase) {
    fServer.reset();
    // Beyond ASCII too, and whether the name's accents are composed or, as some systems write file names, not.
    Start(MapText(
        {{"My Library", {}},
         {"My Library/Trees",
          {"/a/Oak.png", "/a/pine.png", "/a/\u00c9t\u00e9 \u00e0 la plage.png", "/a/Cafe\u0301 \u00d6l.png"}}}));
    struct Case {
        const char* key;
        size_t items;
        size_t folders;
    };
    for (const Case& c : {Case{"OAK", 1, 0}, Case{"oak pine", 2, 0}, Case{"oak  pine", 1, 0}, Case{" oak", 0, 0},
                          Case{"tree", 0, 1}, Case{"\u00e9t\u00e9", 1, 0}, Case{"\u00c9T\u00c9", 1, 0},
                          Case{"caf\u00e9", 1, 0}, Case{"\u00f6l", 1, 0}, Case{"cafe", 1, 0}}) {
        const std::string found = Command("search", {{"key", c.key}});
        EXPECT_EQ(Count(found, "<Item "), c.items) << c.key;
        EXPECT_EQ(Count(found, "<Folder "), c.folders) << c.key;
        EXPECT_NE(found.find(R"(<OK op="search" more="false")"), std::string::npos);
    }
    EXPECT_EQ(Command("continueSearch").find("<Item"), std::string::npos);
}

TEST_F(LibraryServerTest, FoldersChangeTheMapOnDiskAtOnce) {
    fHost.Name("Props");
    EXPECT_NE(Command("addFolderClick", {{"folderId", "My Library"}}).find(R"(id="My Library/Props")"),
              std::string::npos);
    EXPECT_NE(MapOnDisk().find("My Library/Props"), std::string::npos);
    fHost.Name("Trees");
    Command("addFolderClick", {{"folderId", "My Library/Props"}});
    // Names that would break the ids make nothing, and the user is told why; a name left empty is taken as no name.
    for (const char* bad : {"", "a/b", "x::y"}) {
        fHost.Name(bad);
        EXPECT_EQ(Command("addFolderClick", {{"folderId", "My Library"}}).find("<Folder"), std::string::npos) << bad;
        EXPECT_EQ(Last(fHost.Calls()), *bad ? "badName" : "name") << bad;
    }

    const std::string before = MapOnDisk();
    for (const char* into : {"My Library/Props", "My Library/Props/Trees"})
        EXPECT_NE(Command("moveItemsToFolder", {{"folderId", into}, {"id", "My Library/Props"}}).find("<Cancel"),
                  std::string::npos);
    EXPECT_EQ(MapOnDisk(), before);

    // A moved folder's sub-folders are re-keyed at once, and reachable.
    fHost.Name("Shelf");
    Command("addFolderClick", {{"folderId", "My Library"}});
    EXPECT_NE(Command("moveItemsToFolder", {{"folderId", "My Library/Shelf"}, {"id", "My Library/Props"}}).find("<OK"),
              std::string::npos);
    EXPECT_NE(Command("scanFolder", {{"id", "My Library/Shelf/Props"}}).find(R"(id="My Library/Shelf/Props/Trees")"),
              std::string::npos);
    EXPECT_NE(MapOnDisk().find("My Library/Shelf/Props/Trees"), std::string::npos);

    // A change that cannot be saved is not made, and the user hears of it: here a folder stands where the map is to go.
    const std::string saved = MapOnDisk();
    std::filesystem::remove(fPrefs.Path("LibraryMap.txt"));
    std::filesystem::create_directory(fPrefs.Path("LibraryMap.txt"));
    fHost.Name("Lost");
    const size_t callsBefore = fHost.Calls().size();
    EXPECT_EQ(Command("addFolderClick", {{"folderId", "My Library"}}).find("<Folder"), std::string::npos);
    EXPECT_NE(Command("delItem", {{"id", "My Library/Shelf"}}).find("<Cancel"), std::string::npos);
    const std::vector<std::string> calls = fHost.Calls();
    EXPECT_EQ(std::vector(calls.begin() + std::ptrdiff_t(callsBefore), calls.end()),
              (std::vector<std::string>{"name", "notSaved", "confirm", "notSaved"}));
    std::filesystem::remove(fPrefs.Path("LibraryMap.txt"));
    fPrefs.Write("LibraryMap.txt", saved);
    const std::string kept = Command("scanFolder", {{"id", "My Library"}});
    EXPECT_EQ(kept.find("Lost"), std::string::npos);
    EXPECT_NE(kept.find(R"(id="My Library/Shelf")"), std::string::npos);

    // Deleting asks; "no" keeps it, and deleting the top folder or nothing answers Cancel.
    fHost.fYes = false;
    EXPECT_NE(Command("delItem", {{"id", "My Library/Shelf"}}).find("<Cancel"), std::string::npos);
    fHost.fYes = true;
    EXPECT_NE(Command("delItem", {{"id", "My Library/Shelf"}}).find("<OK"), std::string::npos);
    EXPECT_EQ(MapOnDisk().find("Shelf"), std::string::npos);
    // The top folder itself, and a folder or file that the library does not hold, are refused without a question.
    const size_t asked = fHost.Calls().size();
    for (const char* id : {"My Library", "My Library/Gone", "\"My Library\"::/no/such.png"}) {
        SCOPED_TRACE(id);
        EXPECT_NE(Command("delItem", {{"id", id}}).find("<Cancel"), std::string::npos);
    }
    EXPECT_EQ(fHost.Calls().size(), asked);
    EXPECT_NE(MapOnDisk().find("My Library"), std::string::npos);
}

TEST_F(LibraryServerTest, AnUnreadableMapIsKeptAside) {
    fServer.reset();
    std::string damaged = MapText({{"My Library", {"/a/b.png"}}});
    damaged.resize(damaged.size() / 2);
    Start(damaged);
    EXPECT_EQ(ReadWholeFile(fPrefs.Path("LibraryMap.txt.unreadable")), damaged);
    // The user, who finds the library empty, is told why, once, and where the damaged file went.
    auto warnings = [&] {
        std::vector<std::string> found;
        for (const std::string& call : fHost.Calls())
            if (call.starts_with("unreadable "))
                found.push_back(call);
        return found;
    };
    EXPECT_EQ(warnings(), std::vector<std::string>{"unreadable " + fPrefs.Path("LibraryMap.txt.unreadable")});
    fHost.Name("New");
    Command("addFolderClick", {{"folderId", "My Library"}});
    EXPECT_EQ(ReadWholeFile(fPrefs.Path("LibraryMap.txt.unreadable")), damaged);
    // A map damaged again at a later start goes beside the first, which stays as it was.
    for (const char* next : {"LibraryMap.txt.unreadable.2", "LibraryMap.txt.unreadable.3"}) {
        fServer.reset();
        const std::string again = damaged + next;
        Start(again);
        EXPECT_EQ(ReadWholeFile(fPrefs.Path(next)), again);
        EXPECT_EQ(ReadWholeFile(fPrefs.Path("LibraryMap.txt.unreadable")), damaged);
        EXPECT_EQ(Last(warnings()), "unreadable " + fPrefs.Path(next));
    }
    // A map that reads whole says nothing.
    const size_t told = warnings().size();
    fServer.reset();
    Start();
    EXPECT_EQ(warnings().size(), told);
    // A map without the top folder gets one.
    fServer.reset();
    Start(MapText({{"Meine Bibliothek", {"/a/b.png"}}}));
    EXPECT_NE(Command("scanCategory", {{"id", "currentproject"}}).find("My Library"), std::string::npos);
    EXPECT_NE(Command("addFolderClick", {{"folderId", "My Library"}}).find(R"(id="My Library/New")"),
              std::string::npos);
}

// Where the damaged map can only be copied aside, it goes once it is copied: a start before any save (one beside the
// first, or after an end that saved nothing) finds no map, keeps nothing again and tells the user nothing more.
TEST_F(LibraryServerTest, AMapCopiedAsideIsKeptAndToldOfOnce) {
    fServer.reset();
    gWithoutLinksOrSafeRenames = true;
    const ScopeGuard restore([] { gWithoutLinksOrSafeRenames = false; });
    std::string damaged = MapText({{"My Library", {"/a/b.png"}}});
    damaged.resize(damaged.size() / 2);
    Start(damaged);
    const std::unique_ptr<ZephraContentLibraryCommands> first = std::move(fServer);
    Start();
    size_t warnings = 0;
    for (const std::string& call : fHost.Calls())
        warnings += call.starts_with("unreadable ") ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(ReadWholeFile(fPrefs.Path("LibraryMap.txt.unreadable")), damaged);
    EXPECT_FALSE(std::filesystem::exists(fPrefs.Path("LibraryMap.txt.unreadable.2")));
    EXPECT_EQ(
        (std::filesystem::status(fPrefs.Path("LibraryMap.txt.unreadable")).permissions() & std::filesystem::perms::all),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    fHost.Name("New");
    EXPECT_NE(Command("addFolderClick", {{"folderId", "My Library"}}).find(R"(id="My Library/New")"),
              std::string::npos);
    EXPECT_NE(MapOnDisk().find("My Library/New"), std::string::npos);
}

// A copy that does not reach the disk keeps nothing: the damaged map stays whole where it is, as one that can be kept
// nowhere does, and no copy is left beside it, where the map went with only that copy to hold its bytes. So too where
// the copy's bytes reach it but not its name in the folder, which a crash would lose with them.
TEST_F(LibraryServerTest, AMapWhoseCopyCannotReachTheDiskStays) {
    std::string damaged = MapText({{"My Library", {"/a/b.png"}}});
    damaged.resize(damaged.size() / 2);
    gWithoutLinksOrSafeRenames = true;
    const ScopeGuard restore([] { gWithoutLinksOrSafeRenames = gFlushesFail = gFolderFlushesFail = false; });
    for (std::atomic<bool>* failing : {&gFlushesFail, &gFolderFlushesFail}) {
        SCOPED_TRACE(failing == &gFlushesFail ? "files" : "folders");
        fServer.reset();
        const size_t before = fHost.Calls().size();
        *failing = true;
        Start(damaged);
        *failing = false;
        const std::vector<std::string> calls = fHost.Calls();
        EXPECT_NE(std::find(calls.begin() + std::ptrdiff_t(before), calls.end(), "unreadable "), calls.end());
        EXPECT_EQ(MapOnDisk(), damaged);
        EXPECT_FALSE(std::filesystem::exists(fPrefs.Path("LibraryMap.txt.unreadable")));
    }
}

// A damaged map that can be kept nowhere (here every name beside it is taken) stays, as the user is told: no change
// and no save at the end replaces it, until the user moves it away.
TEST_F(LibraryServerTest, ADamagedMapThatCannotBeKeptAsideIsNeverReplaced) {
    fServer.reset();
    constexpr int kNamesBesideIt = 1000;
    for (int number = 1; number <= kNamesBesideIt; ++number) {
        const std::string name = "LibraryMap.txt.unreadable" + (number == 1 ? "" : "." + std::to_string(number));
        std::ofstream(fPrefs.Path(name)) << "kept before";
    }
    std::string damaged = MapText({{"My Library", {"/a/b.png"}}});
    damaged.resize(damaged.size() / 2);
    Start(damaged);
    const std::vector<std::string> calls = fHost.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "unreadable "), calls.end());
    fHost.Name("New");
    EXPECT_EQ(Command("addFolderClick", {{"folderId", "My Library"}}).find(R"(id="My Library/New")"),
              std::string::npos);
    EXPECT_EQ(Last(fHost.Calls()), "notSaved");
    fServer.reset();
    EXPECT_EQ(MapOnDisk(), damaged);
    // Once it is moved away, the library saves again.
    std::filesystem::rename(fPrefs.Path("LibraryMap.txt"), fPrefs.Path("moved away.txt"));
    Start();
    EXPECT_NE(Command("addFolderClick", {{"folderId", "My Library"}}).find(R"(id="My Library/New")"),
              std::string::npos);
    EXPECT_NE(MapOnDisk().find("My Library/New"), std::string::npos);
}

TEST_F(LibraryServerTest, ActsOnlyOnListedFilesAndWebAddresses) {
    fServer.reset();
    Start(MapText({{"My Library", {"/a/listed.png"}}}));
    const std::string listed = "\"My Library\"::/a/listed.png";
    Command("addItem", {{"id", listed}});
    Command("doubleClickItem", {{"id", "\"My Library\"::/etc/passwd"}});
    Command("showInFinder", {{"id", listed}});
    Command("showInFinder", {{"id", "/etc"}});
    Command("itemDragStart", {{"id", listed}});
    EXPECT_NE(Command("itemDragEnd", {{"x", "10"}, {"y", "10"}}).find("<Cancel"), std::string::npos);
    EXPECT_NE(Command("itemDragEnd", {{"x", "900"}, {"y", "10"}}).find("<OK"), std::string::npos);
    Command("openUrl", {{"id", "file:///etc/passwd"}});
    Command("openUrl", {{"id", "https://example.org/"}});
    EXPECT_EQ(fHost.Calls(), (std::vector<std::string>{"add /a/listed.png", "reveal /a/listed.png", "add /a/listed.png",
                                                       "open https://example.org/"}));
}

// Selecting a sound previews it; a pipe or a folder that has the name of a sound is not opened, as that could wait for
// ever.
TEST_F(LibraryServerTest, OnlyASoundThatIsAFileIsPreviewed) {
    const std::string sound = fFiles.Write("beep.wav", "");
    const std::string pipe = fFiles.Path("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = fFiles.Path("folder.wav");
    std::filesystem::create_directory(folder);
    fServer.reset();
    Start(MapText({{"My Library", {sound, pipe, folder}}}));
    for (const std::string& file : {sound, pipe, folder})
        Command("queryItemOps", {{"id", "\"My Library\"::" + file}});
    EXPECT_EQ(fHost.Calls(), (std::vector<std::string>{"sound " + sound}));
}

TEST_F(LibraryServerTest, StateFilesAreOnlyPlainXmlNames) {
    Command("saveState", {{"xml", "<state/>"}});
    EXPECT_EQ(ReadWholeFile(fPrefs.Path("LibraryState.xml")), std::string("<state/>\0", 9));
    for (const char* name : {"LibraryMap.txt", "../outside.xml", ".xml", "settings"})
        Command("writeXMLDocument", {{"file", name}, {"xml", "x"}});
    // A decoded NUL would end the name where the file is opened, after the checks had seen all of it.
    for (const char* name : {"LibraryMap.txt%00.xml", "settings%00.xml", "LibraryMap.txt%00"})
        Get("/apps/qks/api.py", true, {"--data-raw", std::string("op=writeXMLDocument&xml=x&file=") + name});
    EXPECT_EQ(MapOnDisk().find('x'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fPrefs.Path("settings")));
    Command("writeXMLDocument", {{"file", "Layout.xml"}, {"xml", "<a/>"}});
    EXPECT_TRUE(std::filesystem::exists(fPrefs.Path("Layout.xml")));
}

TEST_F(LibraryServerTest, LongPollAnswersChangesAndEndsAtShutDown) {
    // A change made while nobody waits is answered at once.
    fServer->ProjectChanged(nullptr);
    EXPECT_NE(Command("longPoll").find(R"(<RefreshItem id="Current Project"/>)"), std::string::npos);

    std::string answer;
    std::thread waiter([&] { answer = Command("longPoll"); });
    WaitForLongPoll();
    // A second one while the first waits gets no reply at all.
    EXPECT_EQ(Get("/apps/qks/api.py?op=longPoll").body, "");
    fServer->SetProjectMap(nullptr);
    waiter.join();
    EXPECT_NE(answer.find("RefreshItem"), std::string::npos);
    EXPECT_NE(answer.find(R"(which="collapse")"), std::string::npos);

    std::thread last([&] { answer = Command("longPoll"); });
    WaitForLongPoll();
    fServer->Shutdown();
    last.join();
    EXPECT_NE(answer.find(R"(<LongPoll continue="false"/>)"), std::string::npos);
}

TEST_F(LibraryServerTest, FilterSearchParamsReplacesTheSoftwareValues) {
    const Reply reply = Get("/apps/qks/api.py", true,
                            {"--data-urlencode", "op=filterSearchParams", "--data-urlencode",
                             "params=<a>\n  <label>Software</label>\n<values>x</values>\n<b>"});
    EXPECT_EQ(reply.body,
              "<a>\n  <label>Software</label>\n<values>Zephra Studio~Zephra Studio|Wavefront "
              "OBJ~Wavefront OBJ</values>\n<b>\n");
}

}  // namespace

namespace {

TEST_F(LibraryServerTest, ThePageShowsTheTreeThumbnailsAndNamesAsText) {
    const std::string png = ReadWholeFile(BuildPath("resources/Library RSRC/search.png"));
    const std::string odd = fFiles.Write("a #1%.png", png);
    const std::string markup = fFiles.Write("<img src=x onerror=alert(1)>.png", png);
    const std::string plain = fFiles.Write("plain.png", png);
    fServer.reset();
    Start(MapText({{"My Library", {odd, markup, plain}}, {"My Library/Props", {}}}));

    TempDir profile;
    ProgramResult page;
    std::thread browser([&] {
        page =
            RunProgram({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.Path(),
                        "--virtual-time-budget=20000", "--dump-dom", fServer->PageAddress()});
    });
    // Once the page has built its tree it waits in a long poll. The browser writes the page out when nothing is
    // loading any more, so the server then ends that long poll by shutting down.
    WaitForLongPoll();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fServer->Shutdown();
    browser.join();
    const std::string& dom = page.output;
    ASSERT_NE(dom.find(R"(data-ready="true")"), std::string::npos) << dom;
    EXPECT_NE(dom.find(">Current Project<"), std::string::npos);
    EXPECT_NE(dom.find(">My Library<"), std::string::npos);
    EXPECT_NE(dom.find(">Props<"), std::string::npos) << "My Library is expanded";
    EXPECT_NE(dom.find(">a #1%.png<"), std::string::npos);
    EXPECT_NE(dom.find("&lt;img src=x onerror=alert(1)&gt;.png"), std::string::npos) << "the name shows as text";
    EXPECT_EQ(dom.find("<img src=\"x\""), std::string::npos);
    // Every picture loaded: the three thumbnails, the folder icons and the buttons.
    EXPECT_EQ(Count(dom, "broken"), 0u) << dom;
    EXPECT_GE(Count(dom, "class=\"shown\""), 3u + 3u);
}

// The item pane shows what the user chose last: a folder's listing that comes late, as a large folder's does, covers
// neither a folder chosen after it nor a search made after it, and a late search covers no folder chosen after it.
TEST_F(LibraryServerTest, TheItemsShownAreThoseOfWhatWasChosenLast) {
    fServer.reset();
    Start(MapText({{"My Library", {}},
                   {"My Library/Slow", {fFiles.Write("slow.png", "")}},
                   {"My Library/Quick", {fFiles.Write("quick.png", "")}}}));
    // Holds back for a second the answer to every request whose form holds `what`.
    auto holdBack = [](const std::string& what) {
        return "eval:(() => { const send = window.fetch; window.fetch = (url, options) => { const reply = send(url, "
               "options); return String(options && options.body).includes('" +
               what +
               "') ? reply.then(r => new Promise(done => setTimeout(() => done(r), 1000))) : reply; }; "
               "return true; })()";
    };
    auto choose = [](const std::string& folder) {
        return "eval:Array.from(document.querySelectorAll('.folder > .label')).find(row => row.textContent === '" +
               folder + "').click()";
    };
    const std::string search =
        "eval:(() => { document.getElementById('searchKey').value = 'slow'; "
        "document.getElementById('searchButton').click(); return true; })()";
    const std::string shown = "eval:Array.from(document.querySelectorAll('#items .name')).map(e => e.textContent)";
    const ProgramResult page = RunProgram(
        {"python3", SourcePath("tests/engine/support/play_page.py"), "goto:" + fServer->PageAddress(),
         "wait:document.body.dataset.ready === 'true' && document.querySelectorAll('.folder').length === 4",
         holdBack("op=scanFolder&id=My+Library%2FSlow"), choose("Slow"), choose("Quick"), "sleep:2", shown,
         choose("Slow"), search, "sleep:2", shown, holdBack("op=search"), search, choose("Quick"), "sleep:2", shown});
    EXPECT_EQ(page.status, 0) << page.output;
    EXPECT_EQ(Count(page.output, R"(result ["quick.png"])"), 2u) << page.output;
    EXPECT_EQ(Count(page.output, R"(result ["slow.png"])"), 1u) << page.output;
}

// A file whose name holds a tab or a line break is shown by that name, one whose name is no UTF-8 with U+FFFD for what
// is not, and the page's buttons add it to the story and delete it from the library, as they do any other.
TEST_F(LibraryServerTest, AFileWhoseNameBreaksALineOrIsNoUtf8IsAddedAndDeletedFromThePage) {
    const std::vector<std::string> files = {fFiles.Write("tab\there.png", ""), fFiles.Write("line\nbreak.png", ""),
                                            fFiles.Write("carriage\rreturn.png", ""), fFiles.Write("caf\xe9.png", "")};
    fServer.reset();
    Start(MapText({{"My Library", files}}));

    const ProgramResult page =
        RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"), "goto:" + fServer->PageAddress(),
                    "wait:document.body.dataset.ready === 'true' && document.querySelectorAll('.item').length === 4",
                    "eval:Array.from(document.querySelectorAll('.item .name')).map(e => e.textContent)",
                    "eval:document.querySelectorAll('.item').forEach(item => { item.click(); "
                    "document.getElementById('addToStory').click(); })",
                    "eval:document.querySelectorAll('.item').forEach(item => { item.click(); "
                    "document.getElementById('delete').click(); })",
                    "wait:document.querySelectorAll('.item').length === 0"});
    EXPECT_EQ(page.status, 0) << page.output;
    EXPECT_NE(
        page.output.find(R"(result ["tab\there.png", "line\nbreak.png", "carriage\rreturn.png", "caf\ufffd.png"])"),
        std::string::npos)
        << page.output;

    // The story hears of an item after its reply has gone.
    for (int attempt = 0; attempt < 100 && fHost.Calls().size() < 8; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<std::string> calls = fHost.Calls();
    for (const std::string& file : files) {
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "add " + file), 1) << testing::PrintToString(file);
        EXPECT_EQ(MapOnDisk().find(file), std::string::npos) << testing::PrintToString(file);
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "confirm"), 4);
}

}  // namespace

namespace {

// Deleting the folder on show moves the page, and the server, to the folder that held it: the buttons and dropped
// files then act there instead of on a folder that is gone.
TEST_F(LibraryServerTest, AfterTheSelectedFolderIsDeletedTheButtonsAndDropsActOnItsParent) {
    fServer.reset();
    Start(MapText({{"My Library", {}}, {"My Library/Trees", {}}}));
    fHost.Name("Oak");
    const std::string trees = "folderNode('My Library/Trees')";
    const ProgramResult page = RunProgram(
        {"python3", SourcePath("tests/engine/support/play_page.py"), "goto:" + fServer->PageAddress(),
         "wait:document.body.dataset.ready === 'true' && " + trees + " !== undefined",
         "eval:" + trees + ".querySelector('.label').click()", "wait:library.selectedFolder === 'My Library/Trees'",
         "eval:document.getElementById('delete').click()",
         "wait:" + trees + " === undefined && library.selectedFolder === 'My Library'",
         "eval:document.getElementById('addFiles').click()", "eval:document.getElementById('addFolder').click()",
         "wait:folderNode('My Library/Oak') !== undefined"});
    EXPECT_EQ(page.status, 0) << page.output;
    for (int attempt = 0; attempt < 100 && fHost.Calls().size() < 3; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<std::string> calls = fHost.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "choose"), 1) << testing::PrintToString(calls);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "name"), 1) << testing::PrintToString(calls);

    fServer->AddToUserLibrary({"/a/oak.png"}, {"png"});
    EXPECT_NE(Command("scanFolder", {{"id", "My Library"}}).find("/a/oak.png"), std::string::npos);
    EXPECT_NE(MapOnDisk().find("My Library/Oak"), std::string::npos);
}

TEST_F(LibraryServerTest, EightClientsWorkWhileTheProjectChanges) {
    fHost.Name("Busy");
    Command("addFolderClick", {{"folderId", "My Library"}});
    std::vector<std::thread> clients;
    std::atomic<int> wellFormed = 0;
    for (int client = 0; client < 8; ++client) {
        clients.emplace_back([&, client] {
            for (int round = 0; round < 4; ++round) {
                const char* ops[] = {"scanFolder", "search", "queryItemOps", "scanCategory"};
                const std::string op = ops[(client + round) % 4];
                const Reply reply = Get("/apps/qks/api.py?op=" + op + "&id=Current%20Project&key=pic");
                wellFormed += reply.status == 200 && reply.body.rfind("<?xml", 0) == 0;
            }
        });
    }
    std::thread waiter([&] { Command("longPoll"); });
    for (int change = 0; change < 200; ++change) {
        auto project = std::make_unique<QK_Message>();
        project->Set("1", ("/pics/pic" + std::to_string(change) + ".png").c_str());
        fServer->ProjectChanged(std::move(project));
    }
    for (std::thread& client : clients)
        client.join();
    waiter.join();
    EXPECT_EQ(wellFormed, 8 * 4);
}

}  // namespace

namespace {

TEST_F(LibraryServerTest, DroppedFilesOfImportableTypesJoinTheSelectedFolder) {
    fHost.Name("Drops");
    Command("addFolderClick", {{"folderId", "My Library"}});
    Command("queryItemOps", {{"id", "My Library/Drops"}});
    fServer->AddToUserLibrary({"/a/one.png", "/a/two.TXT", "/a/folder", "/a/three.JPG"}, {"png", "jpg"});
    const std::string listed = Command("scanFolder", {{"id", "My Library/Drops"}});
    EXPECT_EQ(Count(listed, "<Item "), 2u) << listed;
    EXPECT_NE(listed.find("one.png"), std::string::npos);
    EXPECT_NE(listed.find("three.JPG"), std::string::npos);
    EXPECT_NE(Command("longPoll").find(R"(<RefreshItem id="My Library/Drops"/>)"), std::string::npos);
    EXPECT_NE(MapOnDisk().find("/a/three.JPG"), std::string::npos);
}

// A folder that another copy of the program removed while the page still shows it takes neither files nor a new
// folder, and the user is told so, rather than left with buttons that do nothing; the page is asked to show the
// folders as they are.
TEST_F(LibraryServerTest, AFolderRemovedMeanwhileTakesNothingAndSaysSo) {
    fServer.reset();
    Start(MapText({{"My Library", {}}, {"My Library/Gone", {"/a/kept.png"}}}));
    Command("queryItemOps", {{"id", "My Library/Gone"}});
    const std::string theirs = MapText({{"My Library", {"/a/theirs.png"}}});
    fPrefs.Write("LibraryMap.txt", theirs);

    fHost.Name("Inner");
    // Its answer has no body.
    EXPECT_EQ(Get("/apps/qks/api.py", true,
                  {"--data-urlencode", "op=saveItem", "--data-urlencode", "folderId=My Library/Gone"})
                  .status,
              200);
    EXPECT_EQ(Command("addFolderClick", {{"folderId", "My Library/Gone"}}).find("<Folder"), std::string::npos);
    fServer->AddToUserLibrary({"/a/dropped.png"}, {"png"});
    EXPECT_EQ(fHost.Calls(), (std::vector<std::string>{"gone", "gone", "gone"}));
    EXPECT_NE(Command("longPoll").find(R"(<RefreshItem id="My Library"/>)"), std::string::npos);
    EXPECT_EQ(MapOnDisk(), theirs);
}

}  // namespace

namespace {

constexpr const char* kServeFolderVariable = "PANELVIA_LIBRARY_SERVE";

/// Run by the next test in a process of its own: serves the library of the folder named in the environment, says
/// where, and waits to be killed.
TEST_F(LibraryServerTest, ServesUntilKilled) {
    const char* folder = std::getenv(kServeFolderVariable);
    if (!folder)
        return;
    fServer.reset();
    fHost.Names({"Props", "Shelf", "Trash", "Props"});
    ZephraContentLibraryCommands server(fHost, SettingsFor(folder));
    ASSERT_TRUE(server.Startup());
    const std::string where = std::string(folder) + "/served";
    std::ofstream(where + ".new") << server.MainPort() << ' ' << server.Token() << ' ' << ::getpid() << '\n';
    std::filesystem::rename(where + ".new", where);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(LibraryServerTest, AHardKillKeepsTheLastChange) {
    fServer.reset();
    TempDir& library = fPrefs;
    library.Write("LibraryMap.txt", MapText({{"My Library", {"/a/tree.png"}}}));
    ProgramResult served;
    const TempDir killedCopysTemporaryFiles;  // which the killed copy cannot remove itself
    std::thread program([&] {
        served = RunProgram({"env", std::string(kServeFolderVariable) + "=" + library.Path(),
                             "TMPDIR=" + killedCopysTemporaryFiles.Path(),
                             std::filesystem::read_symlink("/proc/self/exe").string(),
                             "--gtest_filter=LibraryServerTest.ServesUntilKilled"});
    });
    for (int attempt = 0; attempt < 600 && !std::filesystem::exists(library.Path("served")); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    unsigned short port = 0;
    std::string token;
    pid_t pid = 0;
    std::ifstream(library.Path("served")) >> port >> token >> pid;
    ASSERT_GT(pid, 0);
    auto command = [&](const std::string& op, const std::vector<std::pair<std::string, std::string>>& vars) {
        std::vector<std::string> arguments = {
            "curl", "-s", "--max-time", "20", "--cookie", "libraryToken=" + token, "--data-urlencode", "op=" + op};
        for (const auto& [name, value] : vars)
            arguments.insert(arguments.end(), {"--data-urlencode", name + "=" + value});
        arguments.push_back("http://127.0.0.1:" + std::to_string(port) + "/apps/qks/api.py");
        return RunProgram(arguments).output;
    };
    // Adding, moving a file and a folder, renaming by moving onto a name that is taken, and deleting.
    for (int folder = 0; folder < 3; ++folder)
        command("addFolderClick", {{"folderId", "My Library"}});
    command("moveItemsToFolder", {{"folderId", "My Library/Props"}, {"id", "\"My Library\"::/a/tree.png"}});
    command("moveItemsToFolder", {{"folderId", "My Library/Shelf"}, {"id", "My Library/Props"}});
    command("addFolderClick", {{"folderId", "My Library"}});
    command("moveItemsToFolder", {{"folderId", "My Library/Shelf"}, {"id", "My Library/Props"}});
    EXPECT_NE(command("delItem", {{"id", "My Library/Trash"}}).find("<OK"), std::string::npos);
    ::kill(pid, SIGKILL);
    program.join();
    EXPECT_EQ(served.status, -1) << "killed";

    Start();
    const std::string top = Command("scanFolder", {{"id", "My Library"}});
    EXPECT_NE(top.find(R"(id="My Library/Shelf")"), std::string::npos) << top;
    EXPECT_EQ(Count(top, "<Folder "), 1u) << top;
    const std::string shelf = Command("scanFolder", {{"id", "My Library/Shelf"}});
    EXPECT_NE(shelf.find(R"(id="My Library/Shelf/Props")"), std::string::npos) << shelf;
    EXPECT_NE(shelf.find(R"(id="My Library/Shelf/Props 1")"), std::string::npos) << shelf;
    EXPECT_NE(Command("scanFolder", {{"id", "My Library/Shelf/Props"}}).find("tree.png"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(library.Path("LibraryMap.txt.unreadable")));
}

}  // namespace
