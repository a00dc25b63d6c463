#pragma once

#include <string>
#include <thread>

/// Opens a named pipe's reading end at once, before any writer comes, and reads on another thread until the writer
/// has come and gone: a reader that opened only on its own thread could still be on its way when the writer looked
/// for one.
class PipeReader {
public:
    explicit PipeReader(const std::string& pipe);
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool IsOpen() const { return fPipe >= 0; }
    /// What the writer wrote; waits for it to go.
    const std::string& Received();

private:
    void Join();
    void ReadUntilTheWriterGoes();

    int fPipe;
    std::string fReceived;
    std::jthread fThread;
};
