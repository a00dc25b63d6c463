/*
 * Writes a shell script named xdg-open into a folder and steers it through environment variables,
 * which it inherits from whichever process runs it. The script appends each address to a log file,
 * which is read back here line by line. Installing comes first, since it sets the log's path.
 */
#include "tests/support/desktop_opener.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogVariable = "PANELVIA_TEST_OPENED_LOG";

/// A web address goes to `$BROWSER` where a test set one; anything else, such as a movie's file:// address, only to the
/// log.
constexpr const char* kOpener = R"(#!/bin/sh
printf '%s\n' "$1" >>"$PANELVIA_TEST_OPENED_LOG"
case $1 in
http://* | https://*) [ -z "$BROWSER" ] || exec "$BROWSER" "$1" ;;
esac
exit "${PANELVIA_TEST_OPENER_STATUS:-0}"
)";
constexpr const char* kStatusVariable = "PANELVIA_TEST_OPENER_STATUS";

}  // namespace

void InstallDesktopOpenerStandIn(const std::string& folder) {
    const fs::path bin = fs::path(folder) / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << kOpener;
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The old PATH stays behind the new folder, so other programs are still found.
    setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    setenv(kLogVariable, (fs::path(folder) / "opened").c_str(), 1);
}

std::vector<std::string> OpenedOnTheDesktop() {
    const char* log = std::getenv(kLogVariable);
    std::vector<std::string> lines;
    // Until something is opened the log does not exist and reads as empty text, which gives an
    // empty list.
    std::istringstream text(log ? ReadWholeFile(log) : "");
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

void SetDesktopOpenerStatus(int status) {
    if (status == 0)
        unsetenv(kStatusVariable);
    else
        setenv(kStatusVariable, std::to_string(status).c_str(), 1);
}
