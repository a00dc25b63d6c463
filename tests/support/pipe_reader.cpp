#include "tests/support/pipe_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PipeReader::PipeReader(const std::string& pipe) : fPipe(open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fPipe >= 0)
        fThread = std::jthread([this] { ReadUntilTheWriterGoes(); });
}

PipeReader::~PipeReader() {
    Join();
}

const std::string& PipeReader::Received() {
    Join();
    return fReceived;
}

void PipeReader::Join() {
    if (fThread.joinable())
        fThread.join();
    if (fPipe >= 0)
        close(fPipe);
    fPipe = -1;
}

// A pipe that no writer has yet opened polls as nothing to read; once one has come and gone it polls as hung up, and
// reading it gives what is left and then the end.
void PipeReader::ReadUntilTheWriterGoes() {
    char buffer[65536];
    for (pollfd waiting{fPipe, POLLIN, 0}; poll(&waiting, 1, -1) >= 0;) {
        ssize_t got;
        while ((got = read(fPipe, buffer, sizeof buffer)) > 0)
            fReceived.append(buffer, static_cast<size_t>(got));
        if (got == 0)
            return;
    }
}
