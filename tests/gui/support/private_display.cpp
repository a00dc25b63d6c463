/*
 * Starts an Xvfb server and then openbox as child processes, points this process's environment at
 * them, and reads the screen from the server's frame buffer file. fChildren lists the processes
 * not yet reaped: Spawn adds to it, HasEnded and KillServer remove what they reap, and the
 * destructor ends the rest. The constructor gives up early if the server fails.
 */
#include "tests/gui/support/private_display.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ranges>
#include <utility>

namespace {

/// No bindings that would take Alt-clicks or keys from the program, and no animations.
constexpr char kWindowManagerSettings[] = R"(<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <mouse><context name="Client"><mousebind button="Left" action="Press">
    <action name="Focus"/><action name="Raise"/>
  </mousebind></context></mouse>
</openbox_config>)";

template <class Condition>
bool Await(Condition holds) {
    // 30000 steps of 2 ms make at least a minute. The condition is asked once more at the end, so
    // it must bear repeated calls.
    constexpr int kStepMicroseconds = 2000;
    constexpr int kSteps = 30000;
    for (int step = 0; step < kSteps && !holds(); ++step)
        usleep(kStepMicroseconds);
    return holds();
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
    const std::string numberFile = fFolder.Write("number", "");
    // The server inherits this descriptor and writes the display number that it chose to it.
    const int numberOutput = open(numberFile.c_str(), O_WRONLY);
    fServer = Spawn({"Xvfb", "-displayfd", std::to_string(numberOutput), "-screen", "0",
                     std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-dpi", "96", "-fbdir",
                     fFolder.Path(), "-nocursor", "-nolisten", "tcp", "-noreset"});
    close(numberOutput);
    // The newline shows that the number is complete: a lone "1" might be the start of "12".
    if (!Await([&] { return ReadWholeFile(numberFile).ends_with('\n') || HasEnded(fServer); }) || HasEnded(fServer))
        return;

    setenv("DISPLAY", (":" + std::to_string(std::stoi(ReadWholeFile(numberFile)))).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", fFolder.Path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);  // It cannot start as root or in most containers.
    unsetenv("WAYLAND_DISPLAY");

    // openbox runs the touch command when it has started, so the file's existence is the signal.
    const std::string readyFile = fFolder.Path("ready");
    fWindowManager = Spawn({"openbox", "--sm-disable", "--config-file", fFolder.Write("rc.xml", kWindowManagerSettings),
                            "--startup", "touch '" + readyFile + "'"});
    fIsUp = Await([&] { return access(readyFile.c_str(), F_OK) == 0 || HasEnded(fWindowManager); }) &&
            !HasEnded(fWindowManager);
}

PrivateDisplay::~PrivateDisplay() {
    // A server or window manager that does not go within a few seconds of being asked is killed, so that a test's
    // end never waits on them for good.
    constexpr int kStepMicroseconds = 2000;
    // 2500 steps of 2 ms are about 5 seconds. SIGKILL is sent once, and the loop goes on until the
    // child is reaped.
    constexpr int kStepsBeforeKilling = 2500;
    // Last started, first ended: the window manager goes before the server it is connected to.
    for (const pid_t child : fChildren | std::views::reverse) {
        kill(child, SIGTERM);
        int step = 0;
        while (waitpid(child, nullptr, WNOHANG) == 0) {
            if (++step == kStepsBeforeKilling)
                kill(child, SIGKILL);
            usleep(kStepMicroseconds);
        }
    }
}

void PrivateDisplay::KillServer() {
    if (fServer <= 0)
        return;
    // Asked to end, the server closes every connection and removes its lock and socket; killed, it would leave them.
    kill(fServer, SIGTERM);
    waitpid(fServer, nullptr, 0);
    // Once reaped, the number may go to another process, so the destructor must not signal it. The
    // -1 makes a second call return at once.
    std::erase(fChildren, std::exchange(fServer, -1));
    fIsUp = false;
}

// Reaps the child and sets the caller's variable to -1, so later calls still say true. A failed
// fork counts as ended too.
bool PrivateDisplay::HasEnded(pid_t& child) {
    if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) {
        std::erase(fChildren, child);
        child = -1;
    }
    return child <= 0;
}

pid_t PrivateDisplay::Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Ends the child even if this process dies without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execvp(pointers[0], pointers.data());
        // Not exit, which would run the handlers and flush the buffers copied from the parent.
        _exit(EXIT_FAILURE);
    }
    if (child > 0)
        fChildren.push_back(child);
    return child;
}

// The thread joins when it is destroyed, so keep the result: dropping it blocks the caller for the
// whole pause.
std::jthread PrivateDisplay::PauseWindowManager(std::chrono::milliseconds duration) const {
    if (fWindowManager <= 0)
        return {};
    kill(fWindowManager, SIGSTOP);
    return std::jthread([manager = fWindowManager, duration] {
        std::this_thread::sleep_for(duration);
        kill(manager, SIGCONT);
    });
}

QK_BaseImage PrivateDisplay::Capture(const QK_Rect& area) const {
    // The server's frame buffer is a file in the XWD format: big-endian words, a colour table, then BGRX pixels.
    enum { kHeaderSizeWord = 0, kRowBytesWord = 12, kColorCountWord = 19, kWords };
    constexpr size_t kColorEntryBytes = 12;
    const int file = open(fFolder.Path("Xvfb_screen0").c_str(), O_RDONLY);
    uint32_t header[kWords];
    QK_BaseImage image(area.Width(), area.Height());
    // Edges are inclusive, hence the minus one. Parts of `area` off the screen are not written,
    // but the image keeps the full size.
    const QK_Rect shown = area.Intersection({0, 0, kWidth - 1, kHeight - 1});
    if (read(file, header, sizeof header) == sizeof header && shown.IsNormal()) {
        const size_t start = ntohl(header[kHeaderSizeWord]) + ntohl(header[kColorCountWord]) * kColorEntryBytes;
        std::vector<uint32_t> row(shown.Width());
        for (int y = shown.top; y <= shown.bottom; ++y) {
            const size_t offset = start + y * size_t{ntohl(header[kRowBytesWord])} + shown.left * sizeof row[0];
            if (pread(file, row.data(), row.size() * sizeof row[0], offset) < 0)
                break;
            // On a little-endian machine the bytes 33 22 11 00 read as 0x00112233, become
            // 0xFF112233 with full alpha, and are stored as FF 11 22 33.
            for (uint32_t& pixel : row)
                pixel = htonl(pixel | 0xFF000000);
            std::memcpy(image.PixelPtr(shown.left - area.left, y - area.top), row.data(), row.size() * sizeof row[0]);
        }
    }
    close(file);
    return image;
}
