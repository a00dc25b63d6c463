#pragma once

#include <cstddef>
#include <string>

namespace nano {

/// A parser that reports what it reads to its own handlers.
class parser_base {
public:
    virtual ~parser_base() = default;

    virtual bool init() = 0;
    virtual void deinit() = 0;
    virtual void reset() = 0;

    /// Continues where the last call stopped. True when the text ends a document.
    virtual bool parse(const char* text, std::size_t length) = 0;
    /// Like `parse`, but a document left open is no failure, and a fault resets the parser.
    virtual bool parse_multiple(const char* text, std::size_t length) = 0;

    virtual int error() const = 0;
    virtual std::string error_string() const = 0;
    virtual int error_line() const = 0;
    virtual int error_column() const = 0;

    virtual int get_attribute_count() const = 0;
    virtual const char* get_attribute_name(int index) const = 0;
    virtual const char* get_attribute_value(int index) const = 0;
    virtual bool is_element(const char* a, const char* b) const = 0;

    virtual void start_handler(const char* element) = 0;
    /// One value may arrive in several fragments, without terminators.
    virtual void data_handler(std::size_t length, const char* text) = 0;
    virtual void end_handler(const char* element) = 0;
    virtual void start_document() = 0;
    virtual void end_document() = 0;
};

}  // namespace nano
