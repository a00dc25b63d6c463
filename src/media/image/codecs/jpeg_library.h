#pragma once

// libjpeg is opened when a JPEG file is first read or written, so that a job that touches none does not load it. Its
// functions are called through a table, under their own names: this header follows libjpeg's, and a new function goes
// into the list.

#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_JPEG_FUNCTIONS(X)                                                                                     \
    X(jpeg_CreateCompress) X(jpeg_CreateDecompress) X(jpeg_calc_output_dimensions) X(jpeg_destroy_compress)           \
    X(jpeg_destroy_decompress) X(jpeg_finish_compress) X(jpeg_finish_decompress) X(jpeg_read_header)                  \
    X(jpeg_read_icc_profile) X(jpeg_read_scanlines) X(jpeg_save_markers) X(jpeg_set_defaults) X(jpeg_set_quality)     \
    X(jpeg_start_compress) X(jpeg_start_decompress) X(jpeg_std_error) X(jpeg_stdio_dest) X(jpeg_stdio_src)            \
    X(jpeg_write_scanlines)
// clang-format on

// libjpeg's table. When libjpeg cannot be opened, a JPEG file reads as one that cannot be opened, and is not
// written.
PANELVIA_LIBRARY_FUNCTIONS(JpegFunctions, PANELVIA_JPEG_FUNCTIONS, LoadJpegLibrary, JpegLibrary)

// The loader names the functions itself; jpeg_create_compress and jpeg_create_decompress call the capitalised ones.
#ifndef PANELVIA_JPEG_LOADER
#define jpeg_CreateCompress (JpegLibrary().jpeg_CreateCompress)
#define jpeg_CreateDecompress (JpegLibrary().jpeg_CreateDecompress)
#define jpeg_calc_output_dimensions (JpegLibrary().jpeg_calc_output_dimensions)
#define jpeg_destroy_compress (JpegLibrary().jpeg_destroy_compress)
#define jpeg_destroy_decompress (JpegLibrary().jpeg_destroy_decompress)
#define jpeg_finish_compress (JpegLibrary().jpeg_finish_compress)
#define jpeg_finish_decompress (JpegLibrary().jpeg_finish_decompress)
#define jpeg_read_header (JpegLibrary().jpeg_read_header)
#define jpeg_read_icc_profile (JpegLibrary().jpeg_read_icc_profile)
#define jpeg_read_scanlines (JpegLibrary().jpeg_read_scanlines)
#define jpeg_save_markers (JpegLibrary().jpeg_save_markers)
#define jpeg_set_defaults (JpegLibrary().jpeg_set_defaults)
#define jpeg_set_quality (JpegLibrary().jpeg_set_quality)
#define jpeg_start_compress (JpegLibrary().jpeg_start_compress)
#define jpeg_start_decompress (JpegLibrary().jpeg_start_decompress)
#define jpeg_std_error (JpegLibrary().jpeg_std_error)
#define jpeg_stdio_dest (JpegLibrary().jpeg_stdio_dest)
#define jpeg_stdio_src (JpegLibrary().jpeg_stdio_src)
#define jpeg_write_scanlines (JpegLibrary().jpeg_write_scanlines)
#endif
