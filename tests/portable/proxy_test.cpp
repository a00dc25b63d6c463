#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "portable/pico/pico_core.h"
#include "portable/pico/pico_curl.h"
#include "portable/pico/pico_http.h"
#include "portable/pico/pico_proxy.h"
#include "tests/portable/support/stand_in_server.h"
#include "tests/support/processes.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

// The desktop's settings of these tests live in memory, which must be chosen before anything reads settings.
[[maybe_unused]] const bool kSettingsInMemory = setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

constexpr const char* kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                           "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// The desktop's proxy settings, back at their defaults when the object goes.
class DesktopProxy {
public:
    DesktopProxy() : fSettings(g_settings_new("org.gnome.system.proxy")) {}
    ~DesktopProxy() {
        for (const char* key : {"mode", "autoconfig-url", "ignore-hosts"})
            g_settings_reset(fSettings, key);
        for (const char* protocol : {"http", "https"}) {
            GSettings* child = g_settings_get_child(fSettings, protocol);
            g_settings_reset(child, "host");
            g_settings_reset(child, "port");
            g_object_unref(child);
        }
        GSettings* http = g_settings_get_child(fSettings, "http");
        for (const char* key : {"use-authentication", "authentication-user", "authentication-password"})
            g_settings_reset(http, key);
        g_object_unref(http);
        g_object_unref(fSettings);
    }

    void Mode(const char* mode) { g_settings_set_string(fSettings, "mode", mode); }
    void Script(const std::string& address) {
        Mode("auto");
        g_settings_set_string(fSettings, "autoconfig-url", address.c_str());
    }
    void Manual(const char* protocol, const char* host, int port) {
        Mode("manual");
        GSettings* child = g_settings_get_child(fSettings, protocol);
        g_settings_set_string(child, "host", host);
        g_settings_set_int(child, "port", port);
        g_object_unref(child);
    }
    void Authentication(const char* user, const char* password) {
        GSettings* http = g_settings_get_child(fSettings, "http");
        g_settings_set_boolean(http, "use-authentication", true);
        g_settings_set_string(http, "authentication-user", user);
        g_settings_set_string(http, "authentication-password", password);
        g_object_unref(http);
    }
    void Ignore(std::vector<const char*> hosts) {
        hosts.push_back(nullptr);
        g_settings_set_strv(fSettings, "ignore-hosts", hosts.data());
    }

private:
    GSettings* fSettings;
};

struct Lookup {
    bool found;
    std::string proxy;
    std::string bypass;
};

Lookup Find(const char* url) {
    char proxy[256], bypass[256];
    const bool found = pico_proxy_get_for_url(url, proxy, sizeof proxy, bypass, sizeof bypass);
    return {found, proxy, bypass};
}

std::string Base64(const std::string& text) {
    constexpr const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string coded;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::string piece = text.substr(i, 3);
        unsigned bits = 0;
        for (std::size_t j = 0; j < 3; ++j)
            bits = bits << 8 | (j < piece.size() ? static_cast<unsigned char>(piece[j]) : 0);
        for (std::size_t j = 0; j < 4; ++j)
            coded += j <= piece.size() ? kDigits[bits >> (18 - 6 * j) & 63] : '=';
    }
    return coded;
}

// The body of a transfer on a handle of the program's own, which looks its proxy up; empty when it failed.
std::string FetchThroughProxy(const char* url) {
    CURL* curl = pico_curl_handle_create();
    std::string body;
    const auto take = +[](char* data, std::size_t size, std::size_t count, void* text) {
        static_cast<std::string*>(text)->append(data, size * count);
        return size * count;
    };
    const bool done =
        curl && pico_curl_handle_set_url(curl, url) && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take) == CURLE_OK && curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    return done ? body : std::string();
}

std::string HttpStandIn() {
    return SourcePath("tests/portable/support/http_stand_in.py");
}

// A folder of scripts and the stand-in that serves them.
class ScriptServer {
public:
    ScriptServer() : fServer(SourcePath("tests/portable/support/pac_stand_in.py"), {fFolder.Path()}) {}

    // The address of a script whose FindProxyForURL answers with the text.
    std::string Answering(const std::string& name, const std::string& answer) {
        return Serving(name, "function FindProxyForURL(url, host) { return " + answer + "; }");
    }
    std::string Serving(const std::string& name, const std::string& script) {
        fFolder.Write(name, script);
        return fServer.Url("/" + name);
    }
    std::string Url(const std::string& path) const { return fServer.Url(path); }
    std::vector<std::string> Requests() const { return fServer.Requests(); }
    int Port() const { return fServer.Port(); }

private:
    TempDir fFolder;
    StandInServer fServer;
};

class Proxy : public testing::Test {
protected:
    static void SetUpTestSuite() { pico_http_initialize(); }
    static void TearDownTestSuite() { pico_http_shutdown(); }
    void SetUp() override {
        for (const char* name : kProxyVariables)
            unsetenv(name);
    }
    void TearDown() override { SetUp(); }

    DesktopProxy fDesktop;
};

TEST_F(Proxy, DesktopWithoutProxyGivesEmptyLists) {
    fDesktop.Ignore({"localhost", "*.example.com"});
    EXPECT_EQ(Find("http://portal.invalid/").found, true);
    EXPECT_EQ(Find("http://portal.invalid/").proxy, "");
    EXPECT_EQ(Find("http://portal.invalid/").bypass, "");
}

TEST_F(Proxy, DesktopManualProxiesGoByProtocolWithTheExceptionsJoined) {
    fDesktop.Manual("http", "plain.invalid", 3128);
    fDesktop.Manual("https", "secure.invalid", 8443);
    // An entry may hold several patterns, one a line.
    fDesktop.Ignore({"localhost", "*.example.com\u2028.example.org"});
    struct Case {
        const char* url;
        const char* proxy;
    };
    const Case cases[] = {{"http://portal.invalid/a", "plain.invalid:3128"},
                          {"HTTPS://portal.invalid/a", "secure.invalid:8443"},
                          {"ftp://portal.invalid/a", ""}};
    for (const Case& c : cases) {
        const Lookup found = Find(c.url);
        EXPECT_TRUE(found.found) << c.url;
        EXPECT_EQ(found.proxy, c.proxy) << c.url;
        EXPECT_EQ(found.bypass, "localhost;*.example.com;.example.org") << c.url;
    }
    fDesktop.Manual("https", "", 8443);
    EXPECT_EQ(Find("https://portal.invalid/").proxy, "");
}

// A user who sets the variables in a shell expects them to win over the desktop for what runs there.
TEST_F(Proxy, EnvironmentWinsOverTheDesktop) {
    fDesktop.Manual("https", "secure.invalid", 8443);
    fDesktop.Ignore({"localhost"});
    setenv("https_proxy", "http://shell.invalid:3129", 1);
    setenv("no_proxy", "intranet.invalid", 1);
    Lookup found = Find("https://portal.invalid/");
    EXPECT_EQ(found.proxy, "shell.invalid:3129");
    EXPECT_EQ(found.bypass, "intranet.invalid");
    // A variable for the other protocol still says that the environment decides.
    found = Find("http://portal.invalid/");
    EXPECT_EQ(found.proxy, "");
    EXPECT_EQ(found.bypass, "intranet.invalid");
    unsetenv("https_proxy");
    EXPECT_EQ(Find("https://portal.invalid/").proxy, "secure.invalid:8443");
    // The desktop keeps an IPv6 address without brackets; the transfer library needs them to find the port.
    fDesktop.Manual("https", "::1", 3128);
    EXPECT_EQ(Find("https://portal.invalid/").proxy, "[::1]:3128");
}

TEST_F(Proxy, ScriptOfAFileGivesItsProxiesInOrder) {
    TempDir folder;
    const std::string path =
        folder.Write("my proxy.pac",
                     "function FindProxyForURL(url, host) {\n"
                     "  if (dnsDomainIs(host, '.intranet.invalid')) return 'DIRECT';\n"
                     "  return 'PROXY one.invalid:1; SOCKS socks.invalid:2; HTTPS two.invalid:3; DIRECT';\n}\n");
    fDesktop.Script("file://" + folder.Path() + "/my%20proxy.pac");
    fDesktop.Ignore({"localhost"});
    Lookup found = Find("http://portal.invalid/");
    EXPECT_TRUE(found.found);
    // The proxy that the script calls HTTPS is spoken to in TLS.
    EXPECT_EQ(found.proxy, "one.invalid:1;https://two.invalid:3");
    EXPECT_EQ(found.bypass, "localhost");
    EXPECT_EQ(Find("http://www.intranet.invalid/").proxy, "");

    fDesktop.Script("file://" + folder.Path() + "/missing.pac");
    found = Find("http://portal.invalid/");
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.proxy, "");
}

// A script's file that is a named pipe fails the lookup at once, rather than waiting for a program to write to it.
TEST_F(Proxy, ScriptOfAPipeFailsWithoutWaiting) {
    TempDir folder;
    const std::string pipe = folder.Path("pipe.pac");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fDesktop.Script("file://" + pipe);
    // The lookup runs beside the test, which opens the pipe for writing only if it is still waiting after a generous
    // while, to let it go. Opened at once, the pipe could be caught in the moment a lookup takes to see what it is.
    std::promise<Lookup> result;
    std::future<Lookup> lookup = result.get_future();
    std::thread looking([&] { result.set_value(Find("http://portal.invalid/")); });
    const bool waited = lookup.wait_for(std::chrono::seconds(60)) != std::future_status::ready;
    while (lookup.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
            close(fd);
    }
    looking.join();
    const Lookup found = lookup.get();
    EXPECT_FALSE(waited);
    EXPECT_FALSE(found.found);
}

// Transfers look their proxies up on their own threads, while others do too and the rest of the program allocates:
// a script run must not depend on what locks other threads hold when it starts.
TEST_F(Proxy, ScriptsRunForSeveralThreadsAtOnce) {
    TempDir folder;
    folder.Write("host.pac", "function FindProxyForURL(url, host) { return 'PROXY ' + host + ':1'; }");
    fDesktop.Script("file://" + folder.Path("host.pac"));
    std::vector<std::string> found(6);
    {
        std::jthread allocating(KeepAllocating);
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < found.size(); ++i)
            threads.emplace_back(
                [&found, i] { found[i] = Find(("http://host" + std::to_string(i) + ".invalid/").c_str()).proxy; });
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], "host" + std::to_string(i) + ".invalid:1");
}

// An https address reaches the script without its path and query, which may carry tokens.
TEST_F(Proxy, ScriptSeesOnlyTheServerOfAnHttpsAddress) {
    TempDir folder;
    folder.Write("echo.pac",
                 "function FindProxyForURL(url, host) {\n"
                 "  var seen = {'https://bank.invalid:444/': 'PROXY bank.invalid:1',\n"
                 "              'http://shop.invalid/list?page=2': 'PROXY shop.invalid:2',\n"
                 "              'https://[::1]:444/': 'PROXY v6.invalid:3'};\n"
                 "  return host == '::1' || host.indexOf('.invalid') > 0 ? seen[url] || 'DIRECT' : 'DIRECT';\n}\n");
    fDesktop.Script("file://" + folder.Path("echo.pac"));
    EXPECT_EQ(Find("https://bank.invalid:444/account?token=secret").proxy, "bank.invalid:1");
    EXPECT_EQ(Find("http://shop.invalid/list?page=2").proxy, "shop.invalid:2");
    EXPECT_EQ(Find("https://[::1]:444/account?token=secret").proxy, "v6.invalid:3");
}

TEST_F(Proxy, ScriptsThatFailMakeTheLookupFail) {
    ScriptServer scripts;
    ASSERT_NE(scripts.Port(), 0);
    const std::string addresses[] = {
        scripts.Serving("throws.pac", "function FindProxyForURL(url, host) { throw 'broken'; }"),
        scripts.Serving("loops.pac", "function FindProxyForURL(url, host) { for (;;) {} }"),
        scripts.Serving("none.pac", "var x = 1;"),
        scripts.Url("/nothing.pac"),
        "gopher://127.0.0.1/x.pac",
    };
    for (const std::string& address : addresses) {
        fDesktop.Script(address);
        const Lookup found = Find("http://portal.invalid/");
        EXPECT_FALSE(found.found) << address;
        EXPECT_EQ(found.proxy, "") << address;
    }
}

// After a script fails no further one runs, and that failure is the outcome.
TEST_F(Proxy, NoScriptRunsAfterOneFailed) {
    ScriptServer scripts;
    ASSERT_NE(scripts.Port(), 0);
    TempDir folder;
    using Type = pico_proxy_type;
    const pico_proxy_entry kept{Type::http, "kept.invalid", 1, {}};
    const std::vector<pico_proxy_entry> servers = {
        kept,
        {Type::autoconfig, {}, 0, scripts.Answering("first.pac", "'PROXY first.invalid:2'")},
        {Type::autoconfig, {}, 0, "file://" + folder.Path("missing.pac")},
        {Type::autoconfig, {}, 0, scripts.Answering("last.pac", "'PROXY last.invalid:3'")},
    };
    std::vector<pico_proxy_entry> expanded = {kept};
    EXPECT_EQ(pico_process_proxy_servers("http://portal.invalid/", servers, &expanded), ENOENT);
    EXPECT_TRUE(expanded.empty());
    EXPECT_EQ(scripts.Requests(), std::vector<std::string>{"GET /first.pac"});

    const std::vector<pico_proxy_entry> working = {servers[0], servers[1], servers[0]};
    EXPECT_EQ(pico_process_proxy_servers("http://portal.invalid/", working, &expanded), 0);
    EXPECT_EQ(expanded, (std::vector<pico_proxy_entry>{kept, {Type::http, "first.invalid", 2, {}}, kept}));
}

// A script served over https is fetched only from a server whose certificate checks out.
TEST_F(Proxy, ScriptOverHttpsNeedsATrustedCertificate) {
    TempDir dir;
    const TestCertificates made = MakeTestCertificates(dir.Path());
    ASSERT_FALSE(made.authority.empty());
    StandInServer server(SourcePath("tests/portable/support/pac_stand_in.py"),
                         {dir.Path(), made.certificate, made.key});
    ASSERT_NE(server.Port(), 0);
    dir.Write("secure.pac", "function FindProxyForURL(url, host) { return 'PROXY secure.invalid:1'; }");
    fDesktop.Script(server.Url("/secure.pac", true));
    EXPECT_FALSE(Find("http://portal.invalid/").found);
    pico_setting_set(pico_setting_ca_file, made.authority.c_str());
    EXPECT_EQ(Find("http://portal.invalid/").proxy, "secure.invalid:1");
    pico_setting_set(pico_setting_ca_file, "");
}

// The transfer goes through the first proxy that the script names, and past it to the hosts that bypass it.
TEST_F(Proxy, TransfersGoThroughTheProxyOfTheScript) {
    StandInServer proxy(HttpStandIn()), origin(HttpStandIn());
    ScriptServer scripts;
    ASSERT_NE(proxy.Port(), 0);
    ASSERT_NE(origin.Port(), 0);
    ASSERT_NE(scripts.Port(), 0);
    const std::string first = "'PROXY 127.0.0.1:" + std::to_string(proxy.Port()) + "; PROXY 127.0.0.1:1; DIRECT'";
    fDesktop.Script(scripts.Answering("proxy.pac", first));
    fDesktop.Ignore({"localhost", "127.0.0.0/8"});

    pico_http* http = pico_http_create();
    pico_http_response* response = pico_http_response_create();
    pico_http_option_string_set(http, pico_http_url, "http://portal.invalid/hello");
    EXPECT_TRUE(pico_http_option_bool_set(http, pico_http_proxy_lookup, true));
    EXPECT_TRUE(pico_http_request(http, response, pico_http_get));
    pico_http_option_string_set(http, pico_http_url, origin.Url("/hello").c_str());
    EXPECT_TRUE(pico_http_option_bool_set(http, pico_http_proxy_lookup, true));
    EXPECT_TRUE(pico_http_request(http, response, pico_http_get));
    pico_http_response_destroy(response);
    pico_http_destroy(http);

    // A handle of the program's own goes the same way.
    CURL* curl = pico_curl_handle_create();
    ASSERT_TRUE(pico_curl_handle_set_url(curl, "http://portal.invalid/echo"));
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    ASSERT_TRUE(pico_curl_handle_set_url(curl, origin.Url("/echo").c_str()));
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);

    EXPECT_EQ(proxy.Requests(),
              (std::vector<std::string>{"GET http://portal.invalid/hello 0", "GET http://portal.invalid/echo 0"}));
    EXPECT_EQ(origin.Requests(), (std::vector<std::string>{"GET /hello 0", "GET /echo 0"}));
    EXPECT_EQ(scripts.Requests().size(), 4u);
}

// An authenticating proxy of the environment gets the user information of its address, decoded as other programs do.
// The stand-in answers as the proxy and tells what it was sent.
TEST_F(Proxy, TransfersGiveTheEnvironmentsProxyItsUserInformation) {
    StandInServer proxy(HttpStandIn());
    ASSERT_NE(proxy.Port(), 0);
    const std::string port = std::to_string(proxy.Port());
    const std::pair<std::string, std::string> cases[] = {
        {"http://me:se%3Acret;x@127.0.0.1:" + port, "me:se:cret;x"},
        {"http://me@corp:pw@127.0.0.1:" + port + "/", "me@corp:pw"},
        {"127.0.0.1:" + port, ""},
    };
    for (const auto& [variable, credentials] : cases) {
        SCOPED_TRACE(variable);
        setenv("http_proxy", variable.c_str(), 1);
        std::string body = FetchThroughProxy("http://portal.invalid/proxy-authorization");
        EXPECT_EQ(body, credentials.empty() ? "none" : "Basic " + Base64(credentials));

        // The library's own client goes the same way.
        body.clear();
        pico_http* http = pico_http_create();
        pico_http_response* response = pico_http_response_create();
        pico_http_response_callback_set(
            response, &body,
            [](void* text, const char* data, std::size_t length) {
                static_cast<std::string*>(text)->append(data, length);
                return true;
            },
            nullptr, nullptr, nullptr);
        pico_http_option_string_set(http, pico_http_url, "http://portal.invalid/proxy-authorization");
        EXPECT_TRUE(pico_http_option_bool_set(http, pico_http_proxy_lookup, true));
        EXPECT_EQ(pico_http_request(http, response, pico_http_get), !credentials.empty());  // else refused, 407
        pico_http_response_destroy(response);
        pico_http_destroy(http);
        EXPECT_EQ(body, credentials.empty() ? "none" : "Basic " + Base64(credentials));
    }
}

// The desktop's http proxy gets the user and password that the desktop keeps for it.
TEST_F(Proxy, TransfersGiveTheDesktopsProxyItsUserAndPassword) {
    StandInServer proxy(HttpStandIn());
    ASSERT_NE(proxy.Port(), 0);
    fDesktop.Manual("http", "127.0.0.1", proxy.Port());
    EXPECT_EQ(FetchThroughProxy("http://portal.invalid/proxy-authorization"), "none");
    fDesktop.Authentication("me@corp", "p:a;s/s%");
    EXPECT_EQ(FetchThroughProxy("http://portal.invalid/proxy-authorization"), "Basic " + Base64("me@corp:p:a;s/s%"));
}

// A proxy of the environment that speaks another protocol than http is spoken to in it.
TEST_F(Proxy, TransfersSpeakTheProtocolOfTheEnvironmentsProxy) {
    StandInServer socks(SourcePath("tests/portable/support/socks_stand_in.py"));
    ASSERT_NE(socks.Port(), 0);
    setenv("all_proxy", ("SOCKS5H://127.0.0.1:" + std::to_string(socks.Port())).c_str(), 1);
    EXPECT_EQ(Find("http://portal.invalid/").proxy, "socks5h://127.0.0.1:" + std::to_string(socks.Port()));
    EXPECT_EQ(FetchThroughProxy("http://portal.invalid/hello"), "through socks");
    EXPECT_EQ(socks.Requests(), std::vector<std::string>{"CONNECT portal.invalid:80"});

    // Without a port, an https proxy is at the port of https.
    setenv("all_proxy", "https://secure.invalid", 1);
    EXPECT_EQ(Find("http://portal.invalid/").proxy, "https://secure.invalid:443");
    setenv("all_proxy", "proxy.invalid", 1);
    EXPECT_EQ(Find("http://portal.invalid/").proxy, "proxy.invalid:1080");
}

// A proxy of a protocol that the transfer library does not speak fails the transfer, and its message keeps the
// proxy's user and password to itself.
TEST_F(Proxy, AnUnspokenProxyProtocolFailsWithoutItsPassword) {
    for (const char* variable : {"gopher9://me:s3cret@127.0.0.1:1", "gopher9://me:s3cret@127.0.0.1:1/path"}) {
        SCOPED_TRACE(variable);
        setenv("all_proxy", variable, 1);
        pico_http* http = pico_http_create();
        pico_http_response* response = pico_http_response_create();
        pico_http_option_string_set(http, pico_http_url, "http://portal.invalid/hello");
        EXPECT_TRUE(pico_http_option_bool_set(http, pico_http_proxy_lookup, true));
        EXPECT_FALSE(pico_http_request(http, response, pico_http_get));
        char message[512];
        pico_http_response_string_get(response, pico_http_response_error, message, sizeof message);
        EXPECT_NE(std::string(message), "");
        EXPECT_EQ(std::string(message).find("s3cret"), std::string::npos) << message;
        pico_http_response_destroy(response);
        pico_http_destroy(http);
    }
}

TEST(ProxyList, ExceptionsBecomeTheTransferLibrarysList) {
    struct Case {
        const char* patterns;
        const char* list;
    };
    const Case cases[] = {{"localhost;127.0.0.0/8;::1", "localhost,127.0.0.0/8,::1"},
                          {"*.example.com;.example.org;;example.net", ".example.com,.example.org,example.net"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(pico_curl_no_proxy_list(c.patterns), c.list) << c.patterns;
    EXPECT_EQ(pico_curl_first_proxy("one:1;two:2"), "one:1");
}

}  // namespace
