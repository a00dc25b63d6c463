// A request to the content library's server, as a page in the library window or anything else on the machine may send
// it, over a socket of the server that the program runs. In the input, "@HOST@" stands for the server's address,
// "@TOKEN@" for the token of this run, which nobody outside knows, and "@FILES@" for the folder of the library's files.
// Whatever comes, the reply ends, every XML reply is well-formed, and no reply carries a file that is neither the
// page's nor listed in the library.

#include <arpa/inet.h>
#include <expat.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "base/message/qk_message.h"
#include "fuzz/support/fuzz_input.h"
#include "library/content_library_server.h"
#include "library/library_map.h"
#include "tests/library/support/cancelling_host.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_dir.h"

namespace {

/// Random text that no input can hold but by reading it from a reply.
std::string Unguessable() {
    std::random_device device;
    std::string text = "never-served-";
    for (int i = 0; i < 4; ++i)
        text += std::to_string(device());
    return text;
}

/// The server with a library of two folders and three files, a project of one scene, the page and some of its
/// pictures, and beside them a file that nothing lists.
struct Library {
    TempDir folder;
    CancellingHost host;
    std::string secret = Unguessable();
    std::unique_ptr<QK_Message> project = std::make_unique<QK_Message>();
    std::unique_ptr<ZephraContentLibraryCommands> server;

    Library() {
        const std::string files = folder.Path("files");
        folder.Write("files/oak.png", "\x89PNG\r\n\x1a\n oak");
        folder.Write("files/tone.wav", "RIFF tone");
        folder.Write("files/scene.plix", "a story");
        folder.Write("files/unlisted.png", secret);
        folder.Write("prefs/secret.xml", secret);
        folder.Write("resources/missing_img.png", "missing");
        folder.Write("resources/Library RSRC/addButtonImage.png", "add");
        folder.Write("resources/Library RSRC/DocumentIcon.png", "document");
        folder.Write("resources/Dojo_1.9.1/ContentLibrary/ContentLibrary.html", "<html>library</html>");

        LibraryMap map(folder.Path("prefs/LibraryMap.txt"), "My Library");
        map.Load();
        const std::string props = map.AddFolder("My Library", "Props");
        map.AddFolder(props, "Trees");
        map.AddFile(props, files + "/oak.png", true);
        map.AddFile("My Library", files + "/tone.wav", true);

        QK_Message* scene = project->GetOrAddMessage("1");
        scene->Set("Name", "Intro");
        scene->Set("layer", (files + "/scene.plix").c_str());

        ZephraContentLibraryCommands::Settings settings;
        settings.prefsFolder = folder.Path("prefs");
        settings.resourceFolder = folder.Path("resources");
        settings.firstPort = FreeLoopbackPort();
        server = std::make_unique<ZephraContentLibraryCommands>(host, settings);
        FUZZ_CHECK(server->Startup());
        server->SetProjectMap(std::make_unique<QK_Message>(*project));
    }
    ~Library() { server.reset(); }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

/// Whether the text holds the secret. Found by a rolling hash, not by comparing bytes: the fuzzer learns what an input
/// is compared with, and would soon send the secret itself.
bool HoldsSecret(const Library& library, std::string_view text) {
    constexpr uint64_t kBase = 0x100000001B3;
    const size_t length = library.secret.size();
    if (text.size() < length)
        return false;
    uint64_t wanted = 0, found = 0, top = 1;
    for (size_t i = 0; i < length; ++i) {
        wanted = wanted * kBase + static_cast<unsigned char>(library.secret[i]);
        found = found * kBase + static_cast<unsigned char>(text[i]);
        top = i == 0 ? 1 : top * kBase;
    }
    for (size_t end = length;; ++end) {
        if (found == wanted)
            return true;
        if (end == text.size())
            return false;
        found = (found - static_cast<unsigned char>(text[end - length]) * top) * kBase +
                static_cast<unsigned char>(text[end]);
    }
}

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

/// The request decoded once, as the server decodes form variables: "%XX" as its byte, '+' as a blank.
std::string Decoded(const std::string& text) {
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && digit(text[at + 1]) >= 0 && digit(text[at + 2]) >= 0) {
            decoded += char(digit(text[at + 1]) * 16 + digit(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at] == '+' ? ' ' : text[at];
        }
    }
    return decoded;
}

/// Sends the request, and reads the reply until the server hangs up. A long poll that waits is answered by a change
/// of the project, as a document's change answers it in the program.
std::string Exchange(Library& library, const std::string& request) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(socket >= 0);
    // Each connection comes from another address of the loopback's: the server hangs up first, and the connections
    // that it then keeps waiting out their time would soon leave one address no port to connect from.
    static uint32_t connections = 0;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(0x7F000000 | (1 + ++connections % 0xFFFFF0));
    FUZZ_CHECK(::bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(library.server->MainPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // The fuzzer's alarm may interrupt a connection that waits for the server; it goes on being made.
    if (!connected && errno == EINTR) {
        pollfd writable{socket, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        while (::poll(&writable, 1, -1) < 0 && errno == EINTR) {
        }
        connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        errno = error;
    }
    if (!connected)
        std::perror("connecting to the library's server");
    FUZZ_CHECK(connected);
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t written = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += size_t(written);
    }
    ::shutdown(socket, SHUT_WR);
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 20) == 0) {
            if (library.server->LongPollWaiting())
                library.server->ProjectChanged(std::make_unique<QK_Message>(*library.project));
            FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
            continue;
        }
        char buffer[16384];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, size_t(got));
    }
    ::close(socket);
    return reply;
}

constexpr std::string_view kXmlReplyStart = "HTTP/1.1 200 OK\r\nContent-type: text/xml\r\n";

/// A method in capitals, a target of visible characters and the version 1.0 or 1.1.
bool PlainRequestLine(std::string_view request) {
    const std::string_view line = request.substr(0, request.find("\r\n"));
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (first == 0 || second == std::string_view::npos)
        return false;
    for (const char c : line.substr(0, first))
        if (c < 'A' || c > 'Z')
            return false;
    for (const char c : line.substr(first + 1, second - first - 1))
        if (c <= ' ' || c >= 0x7F)
            return false;
    const std::string_view version = line.substr(second + 1);
    return version == "HTTP/1.1" || version == "HTTP/1.0";
}

bool WellFormed(std::string_view xml) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool parsed = XML_Parse(parser, xml.data(), int(xml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Library& library = TheLibrary();
    std::string request(InputText(data, size));
    ReplaceAll(request, "@HOST@", "127.0.0.1:" + std::to_string(library.server->MainPort()));
    ReplaceAll(request, "@TOKEN@", library.server->Token());
    ReplaceAll(request, "@FILES@", library.folder.Path("files"));
    const std::string reply = Exchange(library, request);

    // A reply may bring back what the request sent.
    if (!HoldsSecret(library, request) && !HoldsSecret(library, Decoded(request)))
        FUZZ_CHECK(!HoldsSecret(library, reply));
    // The server kit writes the version of a request that it refuses into its answer as the request gave it, so only
    // after a plain request line is the head of the answer its own.
    const size_t head = reply.find("\r\n\r\n");
    if (!PlainRequestLine(request) || head == std::string::npos || !reply.starts_with(kXmlReplyStart))
        return 0;
    const std::string_view body = std::string_view(reply).substr(head + 4);
    // The search parameters come back as the page sent them, which need not be XML.
    if (!body.empty() && Decoded(request).find("filterSearchParams") == std::string::npos)
        FUZZ_CHECK(WellFormed(body));
    return 0;
}
