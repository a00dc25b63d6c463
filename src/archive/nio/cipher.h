#pragma once

#include <cstddef>
#include <vector>

#include "archive/nio/filter.h"

namespace nio {

/// A cipher over blocks of `Block` bytes (1 for stream ciphers).
template <size_t Block>
class cipher {
public:
    static constexpr size_t block_size = Block;
    virtual ~cipher() = default;
    virtual void begin(const char*, size_t) {}
    virtual void end() {}
    virtual void encrypt(char*, size_t) {}
    virtual void decrypt(char*, size_t) {}
};

/// Enciphers what is written and passes it to the sink; the caller's bytes stay unchanged.
template <class C>
class cipher_output : public filter_output, public C {
public:
    using filter_output::begin;  // the channel's own begin, beside the keyed one
    using filter_output::filter_output;

    void begin(const char* key, size_t n) override { C::begin(key, n); }
    void end() override {}
    void write(const char* bytes, size_t n) override {
        fScratch.assign(bytes, bytes + n);
        C::encrypt(fScratch.data(), n);
        filter_output::write(fScratch.data(), n);
    }
    int64_t tell() const override { return fSink->tell(); }
    C& engine() { return *this; }

private:
    std::vector<char> fScratch;
};

/// Deciphers what is read from the source. A block cipher runs in counter mode, where deciphering is enciphering.
template <class C>
class cipher_input : public filter_input, public C {
public:
    using filter_input::begin;  // the channel's own begin, beside the keyed one
    using filter_input::filter_input;

    void begin(const char* key, size_t n) override { C::begin(key, n); }
    void end() override {}
    C& engine() { return *this; }

protected:
    size_t _read(char* buffer, size_t n) override {
        size_t got = filter_input::_read(buffer, n);
        if constexpr (C::block_size == 1)
            C::decrypt(buffer, got);
        else
            C::encrypt(buffer, got);
        return got;
    }
    int64_t _tell() const override { return fSource->tell(); }
};

}  // namespace nio
