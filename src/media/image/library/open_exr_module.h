#pragma once

// OpenEXR brings four shared libraries of its own, with thousands of symbols to bind, which a program that never
// meets an OpenEXR file should not load as it starts. So its reading lives in a module of ours that links it, opened
// when a picture first turns out to be such a file (ov_open_exr_format.cpp), and called through these plain functions,
// listed once here. A new one goes into the list.

#include <cstdint>

#include "base/util/opened_libraries.h"

/// The module's file name, in the program's `lib/panelvia` folder.
inline constexpr char kOpenExrModuleName[] = "panelvia-openexr.so";

extern "C" {

/// An OpenEXR file opened for reading its rows.
struct PanelviaExrFile;

/// Whether the file begins as OpenEXR's files do.
bool PanelviaExrIsFile(const char* path);
/// Null when the file cannot be read.
PanelviaExrFile* PanelviaExrOpen(const char* path);
void PanelviaExrClose(PanelviaExrFile* file);
/// The size of its data window, the number of its channels and their bits together.
void PanelviaExrDescribe(const PanelviaExrFile* file, unsigned* width, unsigned* height, unsigned* channels,
                         unsigned* bitsPerPixel);
/// Row `y` from the top of the data window, which must lie in it, as bytes for display in the order red, green, blue,
/// alpha, with the gamma that the file names or else 2.2: four bytes for each pixel of the width. A row that the file
/// lacks is transparent.
void PanelviaExrReadBytes(PanelviaExrFile* file, unsigned y, uint8_t* pixels);
/// The same row linear, as floats in the order alpha, red, green, blue.
void PanelviaExrReadFloats(PanelviaExrFile* file, unsigned y, float* pixels);
}

// clang-format off
#define PANELVIA_OPEN_EXR_FUNCTIONS(X)                                                                                 \
    X(PanelviaExrIsFile) X(PanelviaExrOpen) X(PanelviaExrClose) X(PanelviaExrDescribe) X(PanelviaExrReadBytes)         \
    X(PanelviaExrReadFloats)
// clang-format on

struct OpenExrFunctions {
    PANELVIA_OPEN_EXR_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};
