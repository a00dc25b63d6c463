#pragma once

#include <memory>

#include "archive/nio/filter.h"
#include "archive/nio/pipe.h"
#include "archive/nio/transform.h"
#include "archive/sys/thread.h"

namespace nio {

/// A compressing stage: an output into which the caller writes plain data. The data goes through a pipe to the
/// transform `T`, which runs on a thread of its own and writes to the stage's sink.
template <class T>
class transform_output : public filter_output {
public:
    /// `transform` reads the stage's pipe and writes `sink`; make it with `pipe()` and `sink` as its channels.
    transform_output(output& sink, size_t pipe_size = 65536) : filter_output(sink), fPipe(pipe_size) {}
    ~transform_output() override { abandon(); }

    nio::pipe& pipe() { return fPipe; }
    /// Takes the transform; call once, before `begin`.
    void set_transform(std::unique_ptr<T> transform) { fTransform = std::move(transform); }
    T& transformer() { return *fTransform; }

    void attach(output& sink) override {
        filter_output::attach(sink);
        if (fTransform)
            fTransform->set_sink(sink);
    }

    void begin() override {
        if (fBegun)
            return;
        fBegun = true;
        fEnded = false;
        fPipe.begin();
        fThread.start(*fTransform);
    }

    void write(const char* bytes, size_t n) override {
        if (!fBegun || n == 0)
            return;
        try {
            fPipe.write(bytes, n);
        } catch (const basic::cancel_exception&) {
            end();  // raises the transform's own failure
            throw;
        }
        fAccepted += n;
    }
    void write_char(char byte) override { write(&byte, 1); }
    void flush() override {}

    void end() override {
        if (fEnded || !fBegun)
            return;
        fEnded = true;
        fBegun = false;
        fPipe.finish();
        fThread.join();
        fThread.raise();
    }

    void abandon() override {
        if (fEnded || !fBegun)
            return;
        fEnded = true;
        fBegun = false;
        fPipe.abandon();
        fThread.join();
    }

private:
    nio::pipe fPipe;
    std::unique_ptr<T> fTransform;
    sys::thread fThread;
    bool fBegun = false;
    bool fEnded = false;
};

/// A decompressing stage: an input from which the caller reads plain data. The transform `T` reads the stage's
/// source on a thread of its own and writes into a pipe that the stage reads.
template <class T>
class transform_input : public filter_input {
public:
    transform_input(input& source, size_t pipe_size = 65536) : filter_input(source), fPipe(pipe_size) {}
    ~transform_input() override { abandon(); }

    nio::pipe& pipe() { return fPipe; }
    void set_transform(std::unique_ptr<T> transform) { fTransform = std::move(transform); }
    T& transformer() { return *fTransform; }

    void attach(input& source) override {
        filter_input::attach(source);
        if (fTransform)
            fTransform->set_source(source);
    }

    void begin() override {
        if (fBegun)
            return;
        fBegun = true;
        fEnded = false;
        fPipe.begin();
        fThread.start(*fTransform);
    }

    void end() override {
        if (fEnded || !fBegun)
            return;
        fEnded = true;
        fBegun = false;
        // The consumer may stop before the transform has written everything: let it fail quietly.
        fPipe.abandon();
        fThread.join();
        fThread.raise();
    }

    void abandon() override {
        if (fEnded || !fBegun)
            return;
        fEnded = true;
        fBegun = false;
        fPipe.abandon();
        fThread.join();
    }

protected:
    size_t _read(char* buffer, size_t n) override {
        if (!fBegun)
            return 0;
        try {
            size_t got = fPipe.read(buffer, n);
            fDelivered += got;
            return got;
        } catch (const basic::cancel_exception&) {
            end();
            throw;
        }
    }

private:
    nio::pipe fPipe;
    std::unique_ptr<T> fTransform;
    sys::thread fThread;
    bool fBegun = false;
    bool fEnded = false;
};

}  // namespace nio
