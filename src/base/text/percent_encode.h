#pragma once

#include <string>
#include <string_view>

/// The text with every byte but ASCII letters, digits, "-._~" and those of `alsoPlain` written as %XX, for a URL.
std::string PercentEncode(std::string_view text, std::string_view alsoPlain = {});

/// One step of a URL's path: as `PercentEncode`, and "." and ".." with their dots as %2E, since a step of that name
/// would otherwise stand for the folder itself or its parent, and the transfer library takes it away.
std::string PercentEncodePathStep(std::string_view text);
