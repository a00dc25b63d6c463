#pragma once

#include <string>

namespace nio {

/// Field `index` of a codec's text specification (numbers in base 10 parted by ','); `fallback` when the field is
/// missing or empty.
int spec_field(const std::string& spec, size_t index, int fallback);

}  // namespace nio
