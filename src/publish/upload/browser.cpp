/*
 * Resolves the user's browser program to an executable path and launches it with a web address as
 * its single argument, refusing addresses of other schemes.
 */
#include "publish/upload/browser.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "base/io/app_paths.h"

namespace {

/// The program's full path, looked up in PATH unless it has a "/".
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH means the current directory: "/usr/bin::/bin" tries "./name"
        // second.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace

bool OpenInBrowser(const std::string& address) {
    // The test is case-sensitive. It also keeps out text starting with "-", which the program
    // could read as an option.
    if (!address.starts_with("https://") && !address.starts_with("http://"))
        return false;
    // BROWSER may list several programs, separated by ":"; the first is taken.
    const char* chosen = std::getenv("BROWSER");
    // "a:b" gives "a"; ":b" gives an empty name and so falls back to xdg-open.
    std::string program = chosen && *chosen ? std::string(chosen).substr(0, std::string(chosen).find(':')) : "";
    QK_ArgumentList arguments;
    if (program.empty())
        program = "xdg-open";
    arguments.Add(address.c_str());
    const std::string found = FindProgram(program);
    return !found.empty() && QK_LaunchApp(found.c_str(), arguments);
}
