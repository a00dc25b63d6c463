#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/desktop_opener.h"
#include "tests/support/temp_dir.h"

namespace {

/// A browser that only notes what it was asked to open.
std::string NotingBrowser(const TempDir& folder) {
    const std::string path = folder.Write("browser", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$0.log\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The program opens an exported movie and the library's pages through the desktop's opener; under the tests neither may
// reach a real player or the developer's own browser.
TEST(DesktopOpenerStandIn, NoTestReachesTheUsersBrowserAndAMovieReachesNoBrowser) {
    const TempDir folder;
    const std::string browser = NotingBrowser(folder);

    // A browser named where the test program is started goes before the first test.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::system(("BROWSER='" + browser + "' '" + self +
                           "' --gtest_filter=DesktopOpenerStandIn.TheUsersBrowserIsGoneBeforeTheFirstTest >/dev/null")
                              .c_str()),
              0);

    // One that a test names gets web addresses; a movie is only noted.
    setenv("BROWSER", browser.c_str(), 1);
    const std::vector<std::string> before = OpenedOnTheDesktop();
    const std::string movie = "file://" + folder.Path("story.mp4");
    // The stand-in, found first on the PATH, and no program of the system's.
    const std::string opener = "xdg-open";
    EXPECT_EQ(std::system((opener + " '" + movie + "'").c_str()), 0);
    EXPECT_EQ(std::system((opener + " https://example.org/story").c_str()), 0);
    unsetenv("BROWSER");
    EXPECT_EQ(ReadWholeFile(browser + ".log"), "https://example.org/story\n");
    std::vector<std::string> opened = OpenedOnTheDesktop();
    opened.erase(opened.begin(), opened.begin() + long(before.size()));
    EXPECT_EQ(opened, (std::vector<std::string>{movie, "https://example.org/story"}));
}

TEST(DesktopOpenerStandIn, TheUsersBrowserIsGoneBeforeTheFirstTest) {
    EXPECT_EQ(std::getenv("BROWSER"), nullptr);
}

}  // namespace
