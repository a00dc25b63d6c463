#pragma once

#include "portable/nano/parser_base.h"

struct pico_json;

namespace nano {

/// Base of readers of JSON events; see pico_json.h for the events. A subclass calls `init` in its constructor.
class json_parser : public parser_base {
public:
    /// Throws `std::bad_alloc` when memory is short.
    json_parser();
    ~json_parser() override;
    json_parser(const json_parser&) = delete;
    json_parser& operator=(const json_parser&) = delete;

    bool init() override;
    void deinit() override {}
    void reset() override;
    bool parse(const char* text, std::size_t length) override;
    bool parse_multiple(const char* text, std::size_t length) override;

    int error() const override;
    std::string error_string() const override;
    int error_line() const override;
    int error_column() const override;
    std::size_t current_byte_index() const;

    // JSON has no attributes.
    int get_attribute_count() const override { return 0; }
    const char* get_attribute_name(int) const override { return nullptr; }
    const char* get_attribute_value(int) const override { return nullptr; }
    bool is_element(const char* a, const char* b) const override;

    void start_document() override {}
    void end_document() override {}
    virtual void start_array_handler(const char* /*element*/) {}
    virtual void end_array_handler(const char* /*element*/) {}

private:
    pico_json* fParser;
};

}  // namespace nano
