#pragma once

// libpng is opened when a PNG file is first read, so that a job that reads none does not load it; PNG files are
// written by our own encoder. Its functions are called through a table, under their own names: this header follows
// libpng's, and a new function goes into the list.

#include <png.h>

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_PNG_FUNCTIONS(X)                                                                                      \
    X(png_create_info_struct) X(png_create_read_struct) X(png_destroy_read_struct) X(png_get_cHRM_fixed)               \
    X(png_get_color_type) X(png_get_gAMA_fixed) X(png_get_iCCP) X(png_get_image_height) X(png_get_image_width)         \
    X(png_get_rowbytes) X(png_get_valid) X(png_init_io) X(png_longjmp) X(png_read_end) X(png_read_info)                \
    X(png_read_row) X(png_read_update_info) X(png_set_expand) X(png_set_filler) X(png_set_gray_to_rgb)                 \
    X(png_set_interlace_handling) X(png_set_longjmp_fn) X(png_set_strip_16) X(png_set_swap_alpha)
// clang-format on

// libpng's table. When libpng cannot be opened, a PNG file reads as one that cannot be opened.
PANELVIA_LIBRARY_FUNCTIONS(PngFunctions, PANELVIA_PNG_FUNCTIONS, LoadPngLibrary, PngLibrary)

// The loader names the functions itself; png_jmpbuf calls png_set_longjmp_fn.
#ifndef PANELVIA_PNG_LOADER
#define png_create_info_struct (PngLibrary().png_create_info_struct)
#define png_create_read_struct (PngLibrary().png_create_read_struct)
#define png_destroy_read_struct (PngLibrary().png_destroy_read_struct)
#define png_get_cHRM_fixed (PngLibrary().png_get_cHRM_fixed)
#define png_get_color_type (PngLibrary().png_get_color_type)
#define png_get_gAMA_fixed (PngLibrary().png_get_gAMA_fixed)
#define png_get_iCCP (PngLibrary().png_get_iCCP)
#define png_get_image_height (PngLibrary().png_get_image_height)
#define png_get_image_width (PngLibrary().png_get_image_width)
#define png_get_rowbytes (PngLibrary().png_get_rowbytes)
#define png_get_valid (PngLibrary().png_get_valid)
#define png_init_io (PngLibrary().png_init_io)
#define png_longjmp (PngLibrary().png_longjmp)
#define png_read_end (PngLibrary().png_read_end)
#define png_read_info (PngLibrary().png_read_info)
#define png_read_row (PngLibrary().png_read_row)
#define png_read_update_info (PngLibrary().png_read_update_info)
#define png_set_expand (PngLibrary().png_set_expand)
#define png_set_filler (PngLibrary().png_set_filler)
#define png_set_gray_to_rgb (PngLibrary().png_set_gray_to_rgb)
#define png_set_interlace_handling (PngLibrary().png_set_interlace_handling)
#define png_set_longjmp_fn (PngLibrary().png_set_longjmp_fn)
#define png_set_strip_16 (PngLibrary().png_set_strip_16)
#define png_set_swap_alpha (PngLibrary().png_set_swap_alpha)
#endif
