#include "tests/support/found.h"

#include <gtest/gtest.h>

#include <stdexcept>

[[noreturn]] void FoundNothing(const std::source_location& where) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "found nothing: the list is empty";
    throw std::out_of_range("an end of an empty list");
}
