#pragma once

#include <cstdint>

// What the program and its FreeImage decoder, a helper program (portable/pico/pico_helper.h), say to each other.
//
// The request has three fields: FreeImage's number of the file's format in decimal, the processor seconds that
// decoding may take in decimal, and the file's path. The decoder answers with a `DecodedSize`, all zero when it cannot
// decode the file, and then with the picture's rows from the top, each `width` pixels of four bytes, blue, green, red
// and alpha, and then with a `DecodedProfile` and that many bytes of the ICC profile that a TIFF or Photoshop picture
// carries, which the program brings its colours into sRGB by; none for another kind of picture, or one without a
// profile. Where `DecodedProfile::inks` is set, the profile is one of inks and the rows' colours are the inks turned
// without it: the cyan, magenta, yellow and black of each pixel follow, four bytes each from the top row, 0 for no
// ink, for the program to bring into sRGB through the profile.

/// The decoder's file name; it is built beside the program.
constexpr const char* kFreeImageDecoderName = "panelvia-image-decoder";

/// Longer paths than this are not asked for.
constexpr unsigned kLongestDecoderPath = 4096;

struct DecodedSize {
    uint32_t width;
    uint32_t height;
};

struct DecodedProfile {
    uint32_t size;
    uint32_t inks;  ///< 1 where the inks follow the profile, else 0.
};

/// Longer profiles than this are not sent.
constexpr uint32_t kLongestDecodedProfile = 16u << 20;
