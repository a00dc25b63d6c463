#pragma once

#include <string>

/// ICC profiles made for tests with lcms2, written to `path`; both return the path.
/// A printer's CMYK, whose inks are lighter and warmer than the plain formula of other readers makes them.
std::string WriteCmykProfile(const std::string& path);
std::string WriteSrgbProfile(const std::string& path);
/// A screen of sRGB's primaries and white whose values are linear in light, so that its dark tones show lighter in
/// sRGB.
std::string WriteLinearRgbProfile(const std::string& path);
