/*
 * Implements the exceptions that own their text, and the translation between standard exceptions
 * and a form that can be cloned and raised on another thread. The base class holds just a pointer
 * to the message, so each class here points it at its own string after every construction and
 * assignment. For standard exceptions, from records a type code and the text, and raise turns the
 * code back into a throw.
 */
#include "archive/basic/exception.h"

#include <new>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace basic {

item_format_exception::item_format_exception(std::string text) : format_exception(""), fText(std::move(text)) {
    // The base is built before fText exists, so it starts with an empty literal and gets the real
    // pointer only now.
    fMessage = fText.c_str();
}

item_format_exception::item_format_exception(const item_format_exception& other)
    : format_exception(""), fText(other.fText) {
    // A defaulted copy would keep pointing into the other object's string and dangle once that is
    // destroyed. Both clone and raise go through this constructor.
    fMessage = fText.c_str();
}

item_format_exception& item_format_exception::operator=(const item_format_exception& other) {
    fText = other.fText;
    // Assigning the string may move its characters to new storage, so the pointer is taken again.
    fMessage = fText.c_str();
    return *this;
}

// A null message becomes an empty text, since a std::string must not be built from a null pointer.
std_exception::std_exception(std_type::type type, const char* message)
    : exception(""), fType(type), fText(message ? message : "") {
    fMessage = fText.c_str();
}

std_exception::std_exception(const std_exception& other) : exception(""), fType(other.fType), fText(other.fText) {
    fMessage = fText.c_str();
}

std_exception& std_exception::operator=(const std_exception& other) {
    fType = other.fType;
    fText = other.fText;
    fMessage = fText.c_str();
    return *this;
}

void std_exception::raise() const {
    const char* text = fText.c_str();
    switch (fType) {
        // This class and the next three have no standard constructor that takes a text, so the
        // stored one is not passed on.
        case std_type::bad_alloc: throw std::bad_alloc();
        case std_type::bad_exception: throw std::bad_exception();
        case std_type::bad_cast: throw std::bad_cast();
        case std_type::bad_typeid: throw std::bad_typeid();
        case std_type::length_error: throw std::length_error(text);
        case std_type::domain_error: throw std::domain_error(text);
        case std_type::out_of_range: throw std::out_of_range(text);
        case std_type::invalid_argument: throw std::invalid_argument(text);
        case std_type::range_error: throw std::range_error(text);
        case std_type::overflow_error: throw std::overflow_error(text);
        case std_type::underflow_error: throw std::underflow_error(text);
        // Without a matching standard class, the wrapper itself is thrown. It does not derive from
        // std::exception, so a handler for that will not catch it.
        default: throw std_exception(std_type::other, text);
    }
}

std_exception std_exception::from(const std::exception& caught) {
    // The most derived classes first: out_of_range is also a logic_error.
    std_type::type type = std_type::other;
    // The pointer form of dynamic_cast gives null on a mismatch, so the tests simply fall through.
    // Derived classes match too: std::bad_array_new_length is recorded as bad_alloc. A plain
    // std::runtime_error matches none and stays other, with its text kept.
    if (dynamic_cast<const std::bad_alloc*>(&caught))
        type = std_type::bad_alloc;
    else if (dynamic_cast<const std::bad_exception*>(&caught))
        type = std_type::bad_exception;
    else if (dynamic_cast<const std::bad_cast*>(&caught))
        type = std_type::bad_cast;
    else if (dynamic_cast<const std::bad_typeid*>(&caught))
        type = std_type::bad_typeid;
    else if (dynamic_cast<const std::length_error*>(&caught))
        type = std_type::length_error;
    else if (dynamic_cast<const std::domain_error*>(&caught))
        type = std_type::domain_error;
    else if (dynamic_cast<const std::out_of_range*>(&caught))
        type = std_type::out_of_range;
    else if (dynamic_cast<const std::invalid_argument*>(&caught))
        type = std_type::invalid_argument;
    else if (dynamic_cast<const std::range_error*>(&caught))
        type = std_type::range_error;
    else if (dynamic_cast<const std::overflow_error*>(&caught))
        type = std_type::overflow_error;
    else if (dynamic_cast<const std::underflow_error*>(&caught))
        type = std_type::underflow_error;
    return std_exception(type, caught.what());
}

}  // namespace basic
