#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace archive_test {

// A zip archive of one item, with the item's data already compressed by `method`, for outside tools to judge.
std::string single_item_zip(std::string_view name, uint16_t method, std::string_view plain,
                            std::string_view compressed);

// The method and compressed data of the first item of a zip archive (sizes taken from the local header).
struct zip_item {
    uint16_t method = 0;
    uint16_t flags = 0;
    std::string data;
};
zip_item first_zip_item(std::string_view archive);

// Runs a shell command; its exit status, and what it wrote to standard output in `out` when given.
int run_command(std::string const& command, std::string* out = nullptr);

}  // namespace archive_test
