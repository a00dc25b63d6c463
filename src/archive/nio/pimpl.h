/*
 * Wraps one channel behind another object of the same kind, which lets a derived class override
 * single calls and leave the rest forwarded. The wrapper takes sole ownership through a
 * unique_ptr, and the overrides here add no checks of their own. The pointer given to the
 * constructor must not be null, as every forwarded call dereferences it.
 */
#pragma once

#include <memory>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

/// An input that owns its implementation channel and forwards every operation to it.
class input_pimpl : public input {
public:
    explicit input_pimpl(std::unique_ptr<input> impl) : fImpl(std::move(impl)) {}
    void begin() override { fImpl->begin(); }
    void end() override { fImpl->end(); }
    void finish() override { fImpl->finish(); }
    void abandon() override { fImpl->abandon(); }
    int64_t size() const override { return fImpl->size(); }
    // The wrapper keeps ownership, so the reference is valid only while the wrapper lives.
    input& impl() { return *fImpl; }

protected:
    // The hooks go through the implementation's public calls, so what its base class does around
    // them still happens.
    size_t _read(char* buffer, size_t n) override { return fImpl->read(buffer, n); }
    int _read_char() override { return fImpl->read_char(); }
    int64_t _tell() const override { return fImpl->tell(); }
    bool _seek(uint64_t position) override { return fImpl->seek(position); }

private:
    std::unique_ptr<input> fImpl;
};

/// An output that owns its implementation channel and forwards every operation to it.
class output_pimpl : public output {
public:
    explicit output_pimpl(std::unique_ptr<output> impl) : fImpl(std::move(impl)) {}
    void begin() override { fImpl->begin(); }
    void end() override { fImpl->end(); }
    void finish() override { fImpl->finish(); }
    void abandon() override { fImpl->abandon(); }
    void write(const char* bytes, size_t n) override { fImpl->write(bytes, n); }
    void write_char(char byte) override { fImpl->write_char(byte); }
    void flush() override { fImpl->flush(); }
    void flush_through() override { fImpl->flush_through(); }
    int64_t tell() const override { return fImpl->tell(); }
    bool seek(uint64_t position) override { return fImpl->seek(position); }
    int64_t size() const override { return fImpl->size(); }
    bool resize(uint64_t size) override { return fImpl->resize(size); }
    output& impl() { return *fImpl; }

private:
    // Destroying the wrapper destroys the channel without calling end, finish or abandon on it
    // from here.
    std::unique_ptr<output> fImpl;
};

}  // namespace nio
