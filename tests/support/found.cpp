/*
 * Records a failure at the caller's place, then throws to leave the test.
 */
#include "tests/support/found.h"

#include <gtest/gtest.h>

#include <stdexcept>

[[noreturn]] void FoundNothing(const char* file, int line) {
    ADD_FAILURE_AT(file, line) << "found nothing: the list is empty";
    throw std::out_of_range("an end of an empty list");
}
