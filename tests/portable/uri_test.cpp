/*
 * Checks how URLs are split into parts, how percent escapes are decoded and how the proxy for a
 * URL is read from the environment. The split is driven by a table, with each row naming the parts
 * expected. The proxy test changes variables of the whole process, so it first removes those that
 * could interfere and unsets its own at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "portable/pico/pico_proxy.h"
#include "portable/pico/pico_uri.h"

namespace {

// Keeps a missing part, whose text is null, apart from an empty one. The length is needed because
// a part need not end in a terminator.
std::string Text(const pico_uri_part& part) {
    return part.text ? std::string(part.text, part.length) : "(none)";
}

TEST(Uri, SplitsEveryPart) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* path;
        const char* query;
    };
    // Port 0 stands for no port given. In the first row the user ends at the first ":", so the
    // password keeps its own colon, and "#top" stays in the query. The port 65616 is 65536 + 80,
    // so its low 16 bits would give 80.
    const Case cases[] = {
        {"http://me:se:cret@example.com:8080/a/b?x=1#top", "http", "me", "se:cret", "example.com", 8080, "/a/b",
         "x=1#top"},
        {"a/b?c", "(none)", "(none)", "(none)", "(none)", 0, "a/b", "c"},
        {"http://example.com:81", "http", "(none)", "(none)", "example.com", 81, "(none)", "(none)"},
        {"https://example.com/p#frag", "https", "(none)", "(none)", "example.com", 0, "/p", "#frag"},
        // An "@" or ":" after the authority belongs to the path or query, not to the user or port.
        {"https://example.com/users/@me", "https", "(none)", "(none)", "example.com", 0, "/users/@me", "(none)"},
        {"http://example.com/a?mail=x@y:1", "http", "(none)", "(none)", "example.com", 0, "/a", "mail=x@y:1"},
        {"http://example.com?to=a@b/c", "http", "(none)", "(none)", "example.com", 0, "(none)", "to=a@b/c"},
        {"http://u@example.com/x@y", "http", "u", "(none)", "example.com", 0, "/x@y", "(none)"},
        // The last "@" of the authority ends the user information.
        {"http://me@corp:pw@host:1/", "http", "me@corp", "pw", "host", 1, "/", "(none)"},
        // An IPv6 host keeps its brackets; only a colon after them starts the port.
        {"http://[::1]:3128/x", "http", "(none)", "(none)", "[::1]", 3128, "/x", "(none)"},
        {"http://u:p@[fe80::1%25eth0]?q", "http", "u", "p", "[fe80::1%25eth0]", 0, "(none)", "q"},
        {"http://[::1", "http", "(none)", "(none)", "[::1", 0, "(none)", "(none)"},
        // A port beyond 65535 names no server, rather than the port of its low 16 bits.
        {"http://example.com:65616/a", "http", "(none)", "(none)", "(none)", 0, "/a", "(none)"},
        {"http://example.com:99999999999999", "http", "(none)", "(none)", "(none)", 0, "(none)", "(none)"},
        {"http://example.com:3128x/a", "http", "(none)", "(none)", "(none)", 0, "/a", "(none)"},
        {"http://example.com:3128 ", "http", "(none)", "(none)", "(none)", 0, "(none)", "(none)"},
        {"http://example.com:", "http", "(none)", "(none)", "example.com", 0, "(none)", "(none)"},
        {"http://example.com:65535", "http", "(none)", "(none)", "example.com", 65535, "(none)", "(none)"},
    };
    for (const Case& c : cases) {
        // Names the URL in a failure, since all rows share the checks below.
        SCOPED_TRACE(c.url);
        pico_uri_parts parts;
        // `parts` is not initialised, so the parser has to fill in the absent parts as well.
        pico_uri_parse(&parts, c.url);
        EXPECT_EQ(Text(parts.scheme), c.scheme);
        EXPECT_EQ(Text(parts.user), c.user);
        EXPECT_EQ(Text(parts.password), c.password);
        EXPECT_EQ(Text(parts.host), c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(Text(parts.path), c.path);
        EXPECT_EQ(Text(parts.query), c.query);
    }
}

TEST(Uri, DecodesPercentEscapesAndCountsWhatDidNotFit) {
    char out[8];
    EXPECT_EQ(pico_uri_decode(out, sizeof out, "%41%4a", 6), 2u);
    EXPECT_STREQ(out, "AJ");
    // Two bytes hold "A" and the terminator, yet the result is still 2, the full decoded length. A
    // caller can compare it with the buffer size to notice a cut.
    EXPECT_EQ(pico_uri_decode(out, 2, "%41%4a", 6), 2u);
    EXPECT_STREQ(out, "A");
    // A plus sign stays as it is and does not become a space.
    EXPECT_EQ(pico_uri_decode(out, sizeof out, "a+b%2", 5), 3u);  // the "%" without two digits goes
    EXPECT_STREQ(out, "a+b");
    // Null input counts as empty, whatever length is passed with it.
    EXPECT_EQ(pico_uri_decode(out, sizeof out, nullptr, 3), 0u);
    EXPECT_STREQ(out, "");
}

TEST(Uri, FindsTheProxyOfTheEnvironment) {
    // Other spellings and the general variables are removed, so that settings of the machine
    // running the test cannot supply the answer.
    unsetenv("https_proxy");
    unsetenv("all_proxy");
    unsetenv("ALL_PROXY");
    setenv("HTTPS_PROXY", "http://user@proxy.invalid:3128/", 1);
    setenv("no_proxy", "localhost, .example.com", 1);
    char proxy[256], bypass[256];
    EXPECT_TRUE(pico_proxy_get_for_url("https://portal.invalid/", proxy, sizeof proxy, bypass, sizeof bypass));
    // The scheme and the final slash are dropped, while the user stays in front of the host.
    EXPECT_STREQ(proxy, "user@proxy.invalid:3128");
    // The comma and the space after it become a single semicolon.
    EXPECT_STREQ(bypass, "localhost;.example.com");
    setenv("HTTPS_PROXY", "http://[::1]:3128", 1);
    EXPECT_TRUE(pico_proxy_get_for_url("https://portal.invalid/", proxy, sizeof proxy, bypass, sizeof bypass));
    EXPECT_STREQ(proxy, "[::1]:3128");
    for (const char* variable : {"http://proxy.invalid:65616", "proxy.invalid:3128x"}) {
        setenv("HTTPS_PROXY", variable, 1);
        // A proxy with an unusable port still counts as a successful lookup, but one that yields
        // no proxy. It has the same outcome as having no variable set, checked at the end.
        EXPECT_TRUE(pico_proxy_get_for_url("https://portal.invalid/", proxy, sizeof proxy, bypass, sizeof bypass));
        EXPECT_STREQ(proxy, "") << variable;
    }
    unsetenv("HTTPS_PROXY");
    unsetenv("no_proxy");
    EXPECT_TRUE(pico_proxy_get_for_url("https://portal.invalid/", proxy, sizeof proxy, bypass, sizeof bypass));
    EXPECT_STREQ(proxy, "");
    EXPECT_STREQ(bypass, "");
    EXPECT_FALSE(pico_proxy_get_for_url("", proxy, sizeof proxy, nullptr, 0));
}

}  // namespace
