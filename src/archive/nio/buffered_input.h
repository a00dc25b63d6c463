#pragma once

#include "archive/basic/buffer.h"
#include "archive/nio/filter.h"

namespace nio {

/// Reads its source in blocks of a fixed size. Large reads bypass the buffer.
class buffered_input : public direct_input {
public:
    explicit buffered_input(size_t capacity = 65536) : fBuffer(capacity) {}
    buffered_input(input& source, size_t capacity = 65536) : direct_input(source), fBuffer(capacity) {}

    void begin() override;

protected:
    size_t _read(char* buffer, size_t n) override;
    int _read_char() override;
    int64_t _tell() const override { return int64_t(fStart + fOffset); }
    bool _seek(uint64_t position) override;

private:
    bool refill();

    basic::buffer<char> fBuffer;
    uint64_t fStart = 0;  // the source position of fBuffer[0]
    size_t fOffset = 0;   // next byte to deliver
    size_t fFilled = 0;   // bytes held
};

/// Writes its sink in blocks of a fixed size; `end` flushes.
class buffered_output : public plain_output {
public:
    explicit buffered_output(size_t capacity = 65536) : fBuffer(capacity) {}
    buffered_output(output& sink, size_t capacity = 65536);

    void attach(output& sink) override;
    void end() override { flush(); }
    void write(const char* bytes, size_t n) override;
    void write_char(char byte) override;
    void flush() override;
    int64_t tell() const override { return int64_t(fStart + fOffset); }
    bool seek(uint64_t position) override;
    int64_t size() const override;
    bool resize(uint64_t size) override;

private:
    basic::buffer<char> fBuffer;
    uint64_t fStart = 0;  // the sink position of fBuffer[0]
    size_t fOffset = 0;   // where the next byte goes
    size_t fFilled = 0;   // bytes held, written or skipped over
};

}  // namespace nio
