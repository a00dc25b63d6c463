/*
 * Stands in for the outside world of the publishing tests: a Python server plays the services, and
 * a script named in the environment plays the browser. The constructors set these up and the
 * destructors undo them, through state that belongs to the whole process, so two objects of one
 * kind must not overlap. The free functions reduce request logs to comparable lists and run the
 * main thread's tasks while a test waits.
 */
#include "tests/publish/support/services.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "base/thread/main_thread.h"
#include "portable/pico/pico_core.h"
#include "tests/support/free_port.h"
#include "tests/support/project_paths.h"

Services::Services(std::vector<std::string> options, bool secure) : fSecure(secure) {
    std::vector<std::string> arguments;
    if (secure) {
        const TestCertificates made = MakeTestCertificates(fFolder.Path());
        fAuthority = made.authority;
        arguments = {"--tls", made.certificate, made.key};
        pico_setting_set(pico_setting_ca_file, fAuthority.c_str());
    }
    // Writing a file makes the folder exist before the server is told to save there.
    fFolder.Write("saved/.keep", "");
    arguments.insert(arguments.end(), {"--save", fFolder.Path("saved")});
    // Options go in pairs: "feed" and a path become "--feed" and the path. A last name without a
    // value is dropped.
    for (size_t i = 0; i + 1 < options.size(); i += 2)
        arguments.insert(arguments.end(), {"--" + options[i], options[i + 1]});
    fServer = std::make_unique<StandInServer>(SourcePath("tests/publish/support/services_stand_in.py"), arguments);
}

// The server ends while its certificates and saved files still exist, since fFolder goes only
// after this body. The authority is a setting of the whole process and would otherwise point at a
// deleted file.
Services::~Services() {
    fServer.reset();
    if (fSecure)
        pico_setting_set(pico_setting_ca_file, "");
}

std::string RefusingAddress() {
    return "https://127.0.0.1:" + std::to_string(FreeLoopbackPort());
}

TestBrowser::TestBrowser(bool idle, const std::string& authority) {
    setenv("BROWSER", SourcePath("tests/publish/support/browser.py").c_str(), 1);
    setenv("PANELVIA_TEST_BROWSER_LOG", fFolder.Path("opened").c_str(), 1);
    setenv("PANELVIA_TEST_CA", authority.c_str(), 1);
    if (idle)
        setenv("PANELVIA_TEST_BROWSER_IDLE", "1", 1);
}

TestBrowser::~TestBrowser() {
    for (const char* name : {"BROWSER", "PANELVIA_TEST_BROWSER_LOG", "PANELVIA_TEST_CA", "PANELVIA_TEST_BROWSER_IDLE"})
        unsetenv(name);
}

std::vector<std::string> TestBrowser::Opened() const {
    std::vector<std::string> lines;
    std::istringstream log(ReadWholeFile(fFolder.Path("opened")));
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

// A line is cut at its last blank, then the changing values become "*": "GET /a?f=fbcheck&state=x
// 0" gives "GET /a?f=fbcheck&state=*". Only neighbours that are equal merge, so a step that
// returns later is kept.
std::vector<std::string> RoadOf(const std::vector<std::string>& lines) {
    static const std::regex kChanging("([?&](state|code_challenge|redirect_uri|title|description)=)[^& ]*");
    std::vector<std::string> road;
    for (const std::string& line : lines) {
        if (line.find("?f=update&") != std::string::npos || line.find("?f=fbauth&") != std::string::npos)
            continue;
        std::string step = std::regex_replace(line.substr(0, line.rfind(' ')), kChanging, "$1*");
        if (road.empty() || road.back() != step)
            road.push_back(std::move(step));
    }
    return road;
}

std::vector<std::string> RealWindowLog(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream log(ReadWholeFile(SourcePath("tests/publish/support/real_window/" + name)));
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

// Call it on the thread that plays the main thread, since the queued tasks run inside it.
bool ServeMainThreadUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        RunMainThreadTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
