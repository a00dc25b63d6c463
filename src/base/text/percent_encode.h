#pragma once

#include <string>
#include <string_view>

/// The text with every byte but ASCII letters, digits, "-._~" and those of `alsoPlain` written as %XX, for a URL.
std::string PercentEncode(std::string_view text, std::string_view alsoPlain = {});
