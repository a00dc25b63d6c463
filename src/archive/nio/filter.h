#pragma once

#include <cassert>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

/// An input that reads from another input, its source. The source is not owned and must be attached before use.
class filter_input : public input {
public:
    filter_input() = default;
    explicit filter_input(input& source) : fSource(&source) {}
    virtual void attach(input& source) { fSource = &source; }
    input* source() const { return fSource; }

protected:
    size_t _read(char* buffer, size_t n) override {
        assert(fSource);
        size_t got = fSource->read(buffer, n);
        fDelivered += got;
        return got;
    }

    input* fSource = nullptr;
};

/// An output that writes to another output, its sink. The sink is not owned and must be attached before use.
class filter_output : public output {
public:
    filter_output() = default;
    explicit filter_output(output& sink) : fSink(&sink) {}
    virtual void attach(output& sink) { fSink = &sink; }
    output* sink() const { return fSink; }

    void write(const char* bytes, size_t n) override {
        assert(fSink);
        fSink->write(bytes, n);
        fAccepted += n;
    }
    void flush() override {}
    void flush_through() override {
        flush();
        assert(fSink);
        fSink->flush_through();
    }

protected:
    output* fSink = nullptr;
};

/// Passes reads through and takes the source's position as its own, so it can seek its source.
class direct_input : public filter_input {
public:
    direct_input() = default;
    explicit direct_input(input& source) : filter_input(source) { fPosition = uint64_t(source.tell()); }
    void attach(input& source) override {
        filter_input::attach(source);
        fPosition = uint64_t(source.tell());
    }
    void begin() override { fPosition = uint64_t(fSource->tell()); }
    int64_t size() const override {
        assert(fSource);
        return fSource->size();
    }

protected:
    size_t _read(char* buffer, size_t n) override {
        size_t got = filter_input::_read(buffer, n);
        fPosition += got;
        return got;
    }
    int64_t _tell() const override { return int64_t(fPosition); }
    bool _seek(uint64_t position) override {
        if (!fSource->seek(position))
            return false;
        fPosition = position;
        return true;
    }

    uint64_t fPosition = 0;
};

/// A filter output that starts at its sink's position.
class plain_output : public filter_output {
public:
    plain_output() = default;
    explicit plain_output(output& sink) : filter_output(sink) { fAccepted = uint64_t(sink.tell()); }
    void attach(output& sink) override {
        filter_output::attach(sink);
        fAccepted = uint64_t(sink.tell());
    }
};

}  // namespace nio
