#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/nio/filter.h"

namespace nio {

/// A digest of `Size` bytes: begun, fed, ended; the value is readable after `end`.
template <size_t Size>
class digest {
public:
    static constexpr size_t value_size = Size;
    virtual ~digest() = default;
    /// Only keyed digests (the HMAC) use the key.
    virtual void set_key(const char*, size_t) {}
    virtual void begin() {}
    virtual void end() {}
    virtual void update(const char* bytes, size_t n) = 0;
    const unsigned char* value() const { return fValue; }

protected:
    unsigned char fValue[Size] = {};
};

/// The digest-holding side of a digest output, independent of the digest type.
class digest_output_base : public filter_output {
public:
    using filter_output::filter_output;
    virtual size_t digest_size() const = 0;
    virtual const unsigned char* digest_value() const = 0;
    virtual void set_key(const char* key, size_t n) = 0;
};

/// The digest-holding side of a digest input, independent of the digest type.
class digest_input_base : public filter_input {
public:
    using filter_input::filter_input;
    virtual size_t digest_size() const = 0;
    virtual const unsigned char* digest_value() const = 0;
    virtual void set_key(const char* key, size_t n) = 0;
};

/// Passes every byte written on to the sink and through the digest `D`.
template <class D>
class digest_output : public digest_output_base, public D {
public:
    using digest_output_base::digest_output_base;

    void begin() override { D::begin(); }
    void end() override { D::end(); }
    void write(const char* bytes, size_t n) override {
        D::update(bytes, n);
        digest_output_base::write(bytes, n);
    }
    size_t digest_size() const override { return D::value_size; }
    const unsigned char* digest_value() const override { return D::value(); }
    void set_key(const char* key, size_t n) override { D::set_key(key, n); }
    D& digester() { return *this; }
};

/// Feeds every byte read from the source through the digest `D`.
template <class D>
class digest_input : public digest_input_base, public D {
public:
    using digest_input_base::digest_input_base;

    void begin() override { D::begin(); }
    void end() override { D::end(); }
    size_t digest_size() const override { return D::value_size; }
    const unsigned char* digest_value() const override { return D::value(); }
    void set_key(const char* key, size_t n) override { D::set_key(key, n); }
    D& digester() { return *this; }

protected:
    size_t _read(char* buffer, size_t n) override {
        size_t got = digest_input_base::_read(buffer, n);
        D::update(buffer, got);
        return got;
    }
};

}  // namespace nio
