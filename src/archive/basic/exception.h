#pragma once

#include <string>

// The toolkit's failures. Every member of the family can copy itself and throw itself again with its own type, so a
// failure caught on a worker thread is raised unchanged on the thread that joins it.
namespace basic {

/// The root of the family: a failure that can be cloned and re-thrown.
class cloneable_exception {
public:
    virtual ~cloneable_exception() = default;
    /// A heap copy with the same dynamic type, owned by the caller.
    virtual cloneable_exception* clone() const = 0;
    /// Throws a copy by value with the same dynamic type.
    [[noreturn]] virtual void raise() const = 0;
};

/// A failure with a fixed English text. It does not derive from std::exception on purpose: a handler for standard
/// exceptions does not catch it.
class exception : public cloneable_exception {
public:
    /// `message` must outlive the exception; every throw in the toolkit passes a string literal.
    explicit exception(const char* message) : fMessage(message) {}
    exception* clone() const override { return new exception(*this); }
    [[noreturn]] void raise() const override { throw *this; }
    virtual const char* what() const { return fMessage; }

protected:
    const char* fMessage;
};

/// Gives a kind its own clone and raise; nothing else changes.
template <class Self, class Base>
class exception_kind : public Base {
public:
    using Base::Base;
    Base* clone() const override { return new Self(static_cast<const Self&>(*this)); }
    [[noreturn]] void raise() const override { throw static_cast<const Self&>(*this); }
};

#define BASIC_EXCEPTION_KIND(name, base)                           \
    class name : public ::basic::exception_kind<name, base> {      \
    public:                                                        \
        using ::basic::exception_kind<name, base>::exception_kind; \
    }

/// Bad or unsupported data.
BASIC_EXCEPTION_KIND(format_exception, exception);
/// Misuse of an algorithm: key or block sizes, codec parameters.
BASIC_EXCEPTION_KIND(algorithm_exception, exception);
/// A checksum or authentication code does not match.
BASIC_EXCEPTION_KIND(digest_exception, exception);
/// The passphrase is wrong.
BASIC_EXCEPTION_KIND(passphrase_exception, exception);
/// The other side cancelled; a worker that ends with it ends quietly.
BASIC_EXCEPTION_KIND(cancel_exception, exception);
/// A worker failed with something that is neither of this family nor a standard exception.
BASIC_EXCEPTION_KIND(thread_exception, exception);
/// Unrecoverable state.
BASIC_EXCEPTION_KIND(hopeless_exception, exception);
/// An unsupported version.
BASIC_EXCEPTION_KIND(version_exception, exception);
/// A wait that took too long.
BASIC_EXCEPTION_KIND(timeout_exception, exception);

/// Bad data of one named item: a format failure whose text names it, so it is built at the throw.
class item_format_exception : public format_exception {
public:
    explicit item_format_exception(std::string text);
    item_format_exception(const item_format_exception& other);
    item_format_exception& operator=(const item_format_exception& other);

    item_format_exception* clone() const override { return new item_format_exception(*this); }
    [[noreturn]] void raise() const override { throw *this; }

private:
    std::string fText;
};

namespace std_type {
/// Which standard exception a `std_exception` stands for.
enum type : int {
    other = 0,
    bad_alloc = 1,
    bad_exception = 2,
    bad_cast = 3,
    bad_typeid = 4,
    length_error = 11,
    domain_error = 12,
    out_of_range = 13,
    invalid_argument = 14,
    range_error = 21,
    overflow_error = 22,
    underflow_error = 23,
};
}  // namespace std_type

/// A standard exception carried across threads; `raise` throws the standard class it names again, with its text.
class std_exception : public exception {
public:
    std_exception(std_type::type type, const char* message);
    std_exception(const std_exception& other);
    std_exception& operator=(const std_exception& other);

    std_exception* clone() const override { return new std_exception(*this); }
    [[noreturn]] void raise() const override;
    std_type::type type() const { return fType; }

    /// Wraps the exception being handled, which must be a standard one.
    static std_exception from(const std::exception& caught);

private:
    std_type::type fType;
    std::string fText;  // the caught exception is gone by the time the copy is raised
};

/// Runs `body`, turning what it throws into a kept clone: nothing for a cancel, a clone for the family, a
/// `std_exception` for a standard exception and a `thread_exception` for anything else. Returns null when nothing is
/// kept. Worker threads end this way.
template <class Body>
cloneable_exception* catch_cloned(Body&& body);

}  // namespace basic

#include "archive/basic/exception_impl.h"
