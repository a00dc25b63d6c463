/*
 * Checks how proxy auto-config scripts are run and how their answers are parsed. RunScript hands a
 * script to pico_pac_run, which runs it in a process of its own; Evaluate packs many expressions
 * into one script and splits the joined answer, and ExpectValues compares the parts with a table.
 * Other tests take the answer parser alone, scripts that fail or never end, the globals a script
 * can see, and the descriptors its process holds, read from /proc while it runs.
 */
#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_pac_child.h"
#include "portable/pico/pico_proxy.h"
#include "tests/support/processes.h"

namespace {

// Runs a script's FindProxyForURL for the URL and host; the answer, or "failed".
std::string RunScript(const std::string& script, const std::string& url = "http://www.example.com/a",
                      const std::string& host = "www.example.com") {
    std::string answer;
    // Zero means success; after any other result the answer is not looked at. No script here may
    // itself answer "failed", or the two would look alike.
    return pico_pac_run(script, url, host, &answer) == 0 ? answer : "failed";
}

// One script that answers with the value of each expression, joined by "|".
std::vector<std::string> Evaluate(const std::vector<std::string>& expressions, const std::string& prelude = "") {
    // The prelude stands before the function, so it can replace something the helpers use, such as
    // the clock. String() turns true and null into text that the table can hold.
    std::string script = prelude + "function FindProxyForURL(url, host) { return [";
    for (const std::string& expression : expressions)
        script += "String(" + expression + "),";
    // JavaScript ignores one comma before the closing bracket, so it adds no value.
    script += "].join('|'); }";
    const std::string answer = RunScript(script);
    std::vector<std::string> values;
    // For "a|b", the first round takes 0 to 1 and the second 2 to 3, the end of the text; begin is
    // then 4 and the loop stops. Because of the <=, an empty last value still counts, and an empty
    // answer gives one empty value. An expression whose value holds a "|" would be split in two.
    for (std::size_t begin = 0; begin <= answer.size();) {
        const std::size_t end = std::min(answer.find('|', begin), answer.size());
        values.push_back(answer.substr(begin, end - begin));
        begin = end + 1;
    }
    return values;
}

struct Case {
    const char* expression;
    const char* value;
};

void ExpectValues(const std::vector<Case>& cases, const std::string& prelude = "") {
    std::vector<std::string> expressions;
    for (const Case& c : cases)
        expressions.push_back(c.expression);
    const std::vector<std::string> values = Evaluate(expressions, prelude);
    // A script that failed gives the single value "failed", which the message shows. Stopping here
    // also keeps the loop below within the values.
    ASSERT_EQ(values.size(), cases.size()) << (values.empty() ? "" : values[0]);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(values[i], cases[i].value) << cases[i].expression;
}

TEST(Pac, ScriptGetsTheUrlAndHostAndAnswers) {
    // The answer comes back as the script wrote it, with its list not yet taken apart.
    EXPECT_EQ(RunScript("function FindProxyForURL(url, host) { return 'PROXY ' + host + ':8080; DIRECT // ' + url; }"),
              "PROXY www.example.com:8080; DIRECT // http://www.example.com/a");
}

TEST(Pac, HelpersOfNamesAndAddresses) {
    ExpectValues({
        {"isPlainHostName('www')", "true"},
        {"isPlainHostName('www.example.com')", "false"},
        {"dnsDomainIs('www.example.com', '.example.com')", "true"},
        {"dnsDomainIs('www', '.example.com')", "false"},
        {"dnsDomainIs('www.example.org', '.example.com')", "false"},
        {"localHostOrDomainIs('www.example.com', 'www.example.com')", "true"},
        {"localHostOrDomainIs('www', 'www.example.com')", "true"},
        {"localHostOrDomainIs('www.example.org', 'www.example.com')", "false"},
        {"localHostOrDomainIs('home.example.com', 'www.example.com')", "false"},
        {"dnsDomainLevels('www')", "0"},
        {"dnsDomainLevels('www.example.com')", "2"},
        {"shExpMatch('http://home.example.com/people/x.html', '*/people/*')", "true"},
        {"shExpMatch('www.example.com', '*.example.com')", "true"},
        {"shExpMatch('wwwXexample.com', 'www.example.com')", "false"},
        {"shExpMatch('a1b', 'a?b')", "true"},
        {"shExpMatch('a12b', 'a?b')", "false"},
        {"shExpMatch('x(y)+z', 'x(y)+z')", "true"},
        {"dnsResolve('10.1.2.3')", "10.1.2.3"},
        {"dnsResolve('bad name')", "null"},
        {"isResolvable('127.0.0.1')", "true"},
        {"isInNet('10.1.2.3', '10.1.0.0', '255.255.0.0')", "true"},
        {"isInNet('10.2.2.3', '10.1.0.0', '255.255.0.0')", "false"},
        {"isInNet('200.1.2.3', '200.1.2.0', '255.255.255.0')", "true"},
        {"isInNet('10.1.2.3', '10.1.0', '255.255.0.0')", "false"},
        {"/^\\d+\\.\\d+\\.\\d+\\.\\d+$/.test(myIpAddress())", "true"},
    });
}

// The name service answers for "localhost" from the machine's hosts file, which a minimal system may lack.
TEST(Pac, HelpersResolveNamesThroughTheNameService) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", nullptr, &hints, &found) != 0)
        GTEST_SKIP() << "\"localhost\" does not resolve here: this machine has no hosts file that names it";
    // Only whether the name resolves matters, so the result is released at once.
    freeaddrinfo(found);
    ExpectValues({
        {"dnsResolve('localhost')", "127.0.0.1"},
        {"isInNet('localhost', '127.0.0.0', '255.0.0.0')", "true"},
        {"isResolvable('localhost')", "true"},
    });
}

TEST(Pac, HelpersOfDaysDatesAndTimes) {
    // Tuesday 29 December 2026, 10:30:15 GMT.
    const std::string clock = "__pacNow = function () { return new Date(Date.UTC(2026, 11, 29, 10, 30, 15)); };";
    // The prelude replaces the clock, so the answers do not depend on the day of the run; Date.UTC
    // counts months from 0, so 11 is December. The closing 'GMT' has the helpers read that clock
    // in GMT and not in the machine's zone. A range given to the second includes its end, as the
    // one from 10:30:15 to 10:30:15 shows, and an hour given as a string is refused.
    ExpectValues(
        {
            {"weekdayRange('TUE', 'GMT')", "true"},
            {"weekdayRange('MON', 'FRI', 'GMT')", "true"},
            {"weekdayRange('WED', 'SAT', 'GMT')", "false"},
            {"weekdayRange('SAT', 'TUE', 'GMT')", "true"},  // across the week's end
            {"weekdayRange('XYZ', 'GMT')", "false"},
            {"dateRange(29, 'GMT')", "true"},
            {"dateRange('DEC', 'GMT')", "true"},
            {"dateRange(2026, 'GMT')", "true"},
            {"dateRange(1, 15, 'GMT')", "false"},
            {"dateRange('NOV', 'JAN', 'GMT')", "true"},  // across the year's end
            {"dateRange(24, 'DEC', 1, 'JAN', 'GMT')", "true"},
            {"dateRange('JAN', 2026, 'JUN', 2026, 'GMT')", "false"},
            {"dateRange(1, 'JAN', 2026, 31, 'DEC', 2026, 'GMT')", "true"},
            {"dateRange(1, 'JAN', 2027, 31, 'DEC', 2027, 'GMT')", "false"},
            {"dateRange(1, 2026, 'GMT')", "false"},  // a day and a year make no range
            {"timeRange(10, 'GMT')", "true"},
            {"timeRange(9, 11, 'GMT')", "true"},
            {"timeRange(9, 10, 'GMT')", "false"},  // up to the start of the second hour
            {"timeRange(22, 11, 'GMT')", "true"},
            {"timeRange(10, 30, 10, 31, 'GMT')", "true"},
            {"timeRange(10, 31, 11, 0, 'GMT')", "false"},
            {"timeRange(10, 30, 15, 10, 30, 15, 'GMT')", "true"},
            {"timeRange(10, 30, 16, 11, 0, 0, 'GMT')", "false"},
            {"timeRange('10', 'GMT')", "false"},
        },
        clock);
}

TEST(Pac, ParsesAnswersInOrderKeepingOnlyHttpProxies) {
    using Type = pico_proxy_type;
    struct Parse {
        const char* answer;
        std::vector<pico_proxy_entry> proxies;
    };
    // An entry without a port gets 80 for PROXY and 443 for HTTPS. The kind may be in small
    // letters, with blanks around it. A bad entry is dropped without harm to its neighbours: port
    // 0, a port that is no number, 70000, which is above 65535, or no host at all. DIRECT and the
    // SOCKS kinds add nothing, so "DIRECT" gives an empty list.
    const Parse cases[] = {
        {"PROXY one:3128; HTTPS two:8443; SOCKS three:1080; DIRECT",
         {{Type::http, "one", 3128, {}}, {Type::https, "two", 8443, {}, {}, "https"}}},
        {"DIRECT", {}},
        {"", {}},
        {" proxy  one ;HTTPS two;", {{Type::http, "one", 80, {}}, {Type::https, "two", 443, {}, {}, "https"}}},
        {"PROXY [::1]:8080", {{Type::http, "[::1]", 8080, {}}}},
        {"PROXY one:0; PROXY two:x; PROXY three:70000; PROXY; SOCKS5 four:1", {}},
        {"FTP one:21; PROXY two:2", {{Type::http, "two", 2, {}}}},
    };
    for (const Parse& c : cases)
        EXPECT_EQ(pico_pac_parse_answer(c.answer), c.proxies) << c.answer;
}

// A broken script is a failed lookup, never a hang or a crash of the program.
TEST(Pac, BrokenScriptsFail) {
    // The first script never ends and the last doubles its string without end, so something other
    // than the script has to stop them. The others throw, do not parse, define no function, or
    // answer with a number where a string is needed.
    const char* scripts[] = {
        "function FindProxyForURL(url, host) { while (true) {} }",
        "function FindProxyForURL(url, host) { throw new Error('no'); }",
        "function FindProxyForURL(url, host) {",
        "var FindProxyForURL = 3;",
        "function FindProxyForURL(url, host) { return 42; }",
        "function FindProxyForURL(url, host) { var s = 'x'; while (true) s += s; }",
    };
    for (const char* script : scripts)
        EXPECT_EQ(RunScript(script), "failed") << script;
}

// The engine gives scripts no way out but the helpers.
TEST(Pac, ScriptsFindNoFilesOrProcesses) {
    // typeof gives "undefined" for a name that does not exist instead of throwing, so one script
    // can ask for all five.
    EXPECT_EQ(RunScript("function FindProxyForURL() { return [typeof require, typeof process, typeof print, typeof "
                        "Duktape.modSearch, typeof XMLHttpRequest].join(); }"),
              "undefined,undefined,undefined,undefined,undefined");
}

// A script runs in a program of its own, not in a copy of this one, and holds no descriptor of ours but its socket.
TEST(Pac, ScriptsRunInTheRunnerWithOnlyTheirSocket) {
    std::atomic<bool> done = false;
    // Runs the script on a second thread, so this one can watch the process meanwhile; the endless
    // loop keeps it alive long enough. The jthread is declared after done and joins when
    // destroyed, so done outlives its use.
    std::jthread run([&done] {
        RunScript("function FindProxyForURL(url, host) { while (true) {} }");
        done = true;
    });
    // The runner's own start may open a file for a moment (a sanitizer's runtime reads its maps), so its descriptors
    // are looked at for as long as it runs: a descriptor handed down to it shows in every look.
    std::string program;
    bool sawTheSocket = false;
    // The descriptors present in every look so far.
    std::set<std::string> always;
    int looks = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Ends when the script has been stopped or after three seconds, whichever comes first.
    while (!done && std::chrono::steady_clock::now() < until) {
        for (const std::string& pid : ChildProcesses()) {
            const std::filesystem::path process = "/proc/" + pid;
            std::error_code error;
            // The error code replaces an exception, since a child may end between being listed and
            // being read. A child that has not yet started the runner still shows another program
            // here.
            const std::filesystem::path exe = std::filesystem::read_symlink(process / "exe", error);
            if (error || exe.filename() != pico_pac_runner_name)
                continue;  // gone, or not yet the runner
            program = exe.filename();
            std::set<std::string> descriptors;
            for (const auto& fd : std::filesystem::directory_iterator(process / "fd", error))
                descriptors.insert(fd.path().filename());
            // A listing cut short would look as if descriptors had been closed and would shrink
            // the set wrongly, so it is dropped before it counts.
            if (error)
                continue;
            sawTheSocket = sawTheSocket || descriptors.contains("3");
            // The first look fills the set and later ones only take away: {0, 1, 2, 3, 5} followed
            // by {0, 1, 2, 3} leaves {0, 1, 2, 3}, so a file that was open for a moment drops out.
            if (looks++ == 0)
                always = descriptors;
            else
                std::erase_if(always, [&](const std::string& fd) { return !descriptors.contains(fd); });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Fails if the runner was never seen, in which case the loop at the end would have nothing to
    // check and would pass.
    EXPECT_EQ(program, pico_pac_runner_name);
    EXPECT_TRUE(sawTheSocket);
    // Standard input, output and error, if this process has them, and the socket.
    for (const std::string& fd : always)
        EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2" || fd == "3") << fd;
}

}  // namespace
