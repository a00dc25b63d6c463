#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

/// The folders that are still there, each with the process that made it. A program that ends through exit(), as the
/// copy of a test program that a death test starts does, destroys nothing on its stack: whatever it made and still
/// has goes at exit. A child that fork() made and that calls exit() leaves its parent's folders alone.
struct LiveFolders {
    std::mutex lock;
    std::map<std::string, pid_t> owners;
};

LiveFolders& Live() {
    static auto* live = new LiveFolders;  // never destroyed, so that it outlasts every static TempDir
    return *live;
}

/// Removes, once every process that could still tell it of folders has gone, the folders that they left, whatever
/// ended them: a crash, or a kill that no handler sees, as a timeout's is. It is a process of its own, outside the tree
/// of the test program, which is what a timeout kills. Each message is a folder's path after '+' when it is made and
/// '-' when it is gone; the connection ends when its last sender has.
[[noreturn]] void SweepWhenAllHaveGone(int connection) {
    std::map<std::string, bool> left;
    std::string message(PATH_MAX + 2, '\0');
    for (ssize_t got; (got = recv(connection, message.data(), message.size(), 0)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        if (got > 1)
            left[message.substr(1, size_t(got) - 1)] = message[0] == '+';
    }
    // Programs that the test started, such as a display server, may still be ending and writing into their folders.
    constexpr int kTries = 20;
    constexpr useconds_t kPauseMicroseconds = 50000;
    for (const auto& [path, live] : left) {
        std::error_code ignored;
        for (int tries = 0; live && tries < kTries && fs::exists(path, ignored); ++tries) {
            fs::remove_all(path, ignored);
            usleep(kPauseMicroseconds);
        }
    }
    _exit(0);  // nothing of the test program's own ending, such as its leak check, runs twice
}

/// The connection to the sweeper, made with the first folder; -1 when there is none. The first folder comes before
/// any thread: test_main makes it first.
int Sweeper() {
    static const int connection = [] {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return -1;
        const pid_t child = fork();
        if (child == 0) {
            // The child's own child is the sweeper, which nothing waits for and whose parent is then not the test.
            if (fork() == 0) {
                setsid();  // out of the test's process group, which a terminal's interrupt reaches
                prctl(PR_SET_NAME, "test-sweeper");
                // Nothing else of the test program's stays open here, so that no reader of its output waits on this.
                constexpr int kConnection = 3;
                dup2(ends[1], kConnection);
                const int nowhere = open("/dev/null", O_RDWR);
                for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                    dup2(nowhere, stream);
                close_range(kConnection + 1, ~0u, 0);
                SweepWhenAllHaveGone(kConnection);
            }
            _exit(0);
        }
        close(ends[1]);
        if (child < 0) {
            close(ends[0]);
            return -1;
        }
        waitpid(child, nullptr, 0);
        return ends[0];
    }();
    return connection;
}

/// Tells the sweeper of a folder that is made ('+') or that is gone ('-'). A sweeper that has gone is no reason for a
/// signal that would end the test.
void TellSweeper(char change, const std::string& path) {
    if (Sweeper() < 0)
        return;
    const std::string message = change + path;
    while (send(Sweeper(), message.data(), message.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

void RemoveWhatIsLeft() {
    LiveFolders& live = Live();
    const std::unique_lock guard(live.lock, std::try_to_lock);
    if (!guard)
        return;
    for (const auto& [path, owner] : live.owners)
        if (owner == getpid()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
}

}  // namespace

TempDir::TempDir() : fPath(fs::canonical(fs::temp_directory_path()) / "panelvia-test-XXXXXX") {
    // The sweeper is started before the folder is made, so that a kill while it starts leaves no folder it cannot know.
    Sweeper();
    if (!mkdtemp(fPath.data()))
        throw std::runtime_error("cannot create " + fPath);
    static const bool removesAtExit = std::atexit(RemoveWhatIsLeft) == 0;
    (void)removesAtExit;
    LiveFolders& live = Live();
    const std::scoped_lock guard(live.lock);
    live.owners[fPath] = getpid();
    TellSweeper('+', fPath);
}

TempDir::~TempDir() {
    // A program that the test started may still write in the folder, so that its removal fails; the folder then
    // stays known, and goes at exit or, failing that, once the program has gone.
    std::error_code failed;
    fs::remove_all(fPath, failed);
    std::error_code ignored;
    if (failed && fs::exists(fPath, ignored))
        return;
    {
        LiveFolders& live = Live();
        const std::scoped_lock guard(live.lock);
        live.owners.erase(fPath);
    }
    TellSweeper('-', fPath);
}

std::string TempDir::Path(std::string_view name) const {
    return fPath + '/' + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view contents) const {
    const fs::path path = Path(name);
    fs::create_directories(path.parent_path());
    if (!(std::ofstream(path, std::ios::binary) << contents << std::flush))
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ostringstream contents;
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}
