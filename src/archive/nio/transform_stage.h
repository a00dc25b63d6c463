#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "archive/nio/filter.h"
#include "archive/nio/pipe.h"
#include "archive/nio/transform.h"
#include "archive/sys/pool.h"

namespace nio {

/// What both kinds of codec stage hold: the pipe, the transform and the task that runs it on the shared pool
/// of codec threads.
template <class T>
class stage_thread {
public:
    explicit stage_thread(size_t pipe_size) : fPipe(pipe_size) {}

    nio::pipe& pipe() { return fPipe; }
    T* transform() { return fTransform.get(); }
    void set_transform(std::unique_ptr<T> transform) { fTransform = std::move(transform); }
    bool begun() const { return fBegun; }

    /// Starts the transform on the pool, once until the stage stops.
    void start() {
        if (fBegun)
            return;
        fBegun = true;
        fEnded = false;
        fPipe.begin();
        fTask.start(*fTransform);
    }

    /// Finishes the pipe (the writing side is done) or abandons it, joins the thread, and raises what the transform
    /// failed with when asked. Nothing happens when the stage has not begun or has already stopped.
    void stop(bool finish_pipe, bool raise) {
        if (fEnded || !fBegun)
            return;
        fEnded = true;
        fBegun = false;
        if (finish_pipe)
            fPipe.finish();
        else
            fPipe.abandon();
        fTask.join();
        if (raise)
            fTask.raise();
    }

private:
    nio::pipe fPipe;
    std::unique_ptr<T> fTransform;
    sys::task fTask;
    bool fBegun = false;
    bool fEnded = false;
};

/// A compressing stage: an output into which the caller writes plain data. The data goes through a pipe to the
/// transform `T`, which runs on a thread of its own and writes to the stage's sink.
template <class T>
class transform_output : public filter_output {
public:
    /// Make the transform with `pipe()` as its source and `sink` as its sink.
    transform_output(output& sink, size_t pipe_size = 65536) : filter_output(sink), fStage(pipe_size) {}
    ~transform_output() override { abandon(); }

    nio::pipe& pipe() { return fStage.pipe(); }
    /// Takes the transform; call once, before `begin`.
    void set_transform(std::unique_ptr<T> transform) { fStage.set_transform(std::move(transform)); }
    T& transformer() { return *fStage.transform(); }

    void attach(output& sink) override {
        filter_output::attach(sink);
        if (fStage.transform())
            fStage.transform()->set_sink(sink);
    }

    void begin() override { fStage.start(); }

    void write(const char* bytes, size_t n) override {
        if (!fStage.begun() || n == 0)
            return;
        try {
            fStage.pipe().write(bytes, n);
        } catch (const basic::cancel_exception&) {
            end();  // raises the transform's own failure
            throw;
        }
        fAccepted += n;
    }
    void write_char(char byte) override { write(&byte, 1); }
    void flush() override {}
    /// The transform has written everything to the sink when this returns.
    void end() override { fStage.stop(true, true); }
    void abandon() override { fStage.stop(false, false); }

private:
    stage_thread<T> fStage;
};

/// Collects what a transform writes, up to the size its data promised.
class capped_memory_output : public output {
public:
    explicit capped_memory_output(uint64_t cap) : fCap(cap) {}

    void write(const char* bytes, size_t n) override {
        if (n > fCap - fData.size())
            throw basic::format_exception("zip item data is longer than its size");
        fData.append(bytes, n);
        fAccepted += n;
    }
    const std::string& data() const { return fData; }

private:
    uint64_t fCap;
    std::string fData;
};

/// A decompressing stage: an input from which the caller reads plain data. The transform `T` reads the stage's
/// source on a thread of its own and writes into a pipe that the stage reads. Data known to be small is decoded at
/// `begin` on the caller's thread instead, into memory: for many small items a thread and its hand-overs would cost
/// more than the decoding.
template <class T>
class transform_input : public filter_input {
public:
    /// Decoded sizes up to this are decoded on the caller's thread.
    static constexpr uint64_t kInCallerSize = uint64_t(1) << 20;
    static constexpr uint64_t kUnknownSize = UINT64_MAX;

    /// Make the transform with `source` as its source and `target()` as its sink. `size` is the decoded size when
    /// it is known for sure.
    transform_input(input& source, uint64_t size = kUnknownSize, size_t pipe_size = 65536)
        : filter_input(source), fStage(pipe_size) {
        if (size <= kInCallerSize)
            fMemory = std::make_unique<capped_memory_output>(size);
    }
    ~transform_input() override { abandon(); }

    nio::pipe& pipe() { return fStage.pipe(); }
    /// What the transform writes into.
    output& target() { return fMemory ? static_cast<output&>(*fMemory) : fStage.pipe(); }
    void set_transform(std::unique_ptr<T> transform) { fStage.set_transform(std::move(transform)); }
    T& transformer() { return *fStage.transform(); }

    void attach(input& source) override {
        filter_input::attach(source);
        if (fStage.transform())
            fStage.transform()->set_source(source);
    }

    void begin() override {
        if (!fMemory) {
            fStage.start();
            return;
        }
        fStage.transform()->run();
        fInCallerBegun = true;
    }
    /// The consumer may stop before the transform has written everything: it is let go quietly.
    void end() override {
        fInCallerBegun = false;
        fStage.stop(false, true);
    }
    void abandon() override {
        fInCallerBegun = false;
        fStage.stop(false, false);
    }

protected:
    size_t _read(char* buffer, size_t n) override {
        if (fMemory) {
            if (!fInCallerBegun)
                return 0;
            size_t got = std::min<uint64_t>(n, fMemory->data().size() - fDelivered);
            std::memcpy(buffer, fMemory->data().data() + fDelivered, got);
            fDelivered += got;
            return got;
        }
        if (!fStage.begun())
            return 0;
        try {
            size_t got = fStage.pipe().read(buffer, n);
            fDelivered += got;
            return got;
        } catch (const basic::cancel_exception&) {
            end();
            throw;
        }
    }

private:
    stage_thread<T> fStage;
    std::unique_ptr<capped_memory_output> fMemory;
    bool fInCallerBegun = false;
};

}  // namespace nio
