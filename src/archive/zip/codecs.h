#pragma once

#include <cstdint>
#include <memory>

#include "archive/nio/filter.h"
#include "archive/nio/transform.h"
#include "archive/zip/records.h"

// The compression methods of zip items, both ways.
namespace zip {

/// The compressing stage of `method` over `sink`; throws "unsupported zip compression method". `param` is the PPMd
/// model memory in MB (-1: the codec's default), `level` the level (the model order for PPMd).
std::unique_ptr<nio::filter_output> make_compressor(uint32_t method, nio::output& sink, int level, int param);

/// The decompressing stage of the item's method over `source`, which holds `length` bytes of compressed data
/// (UINT64_MAX when the length is unknown); throws "unsupported zip compression method", naming the method and the
/// item. `size_known`: the header's uncompressed size is sure (its data is checked against it).
std::unique_ptr<nio::filter_input> make_decompressor(const item_header& header, nio::input& source, uint64_t length,
                                                     bool size_known = false);

/// The compressor of `method` as a synchronous run from `source` to `sink`, for a writer that pulls an item's data
/// itself; null for methods that compress as they are written to (stored, bzip2). `expected_size`, the size the
/// item is expected to have, lets deflate parse a large item on several threads.
std::unique_ptr<nio::transform> make_compressing_run(uint32_t method, nio::input& source, nio::output& sink, int level,
                                                     int param, uint64_t expected_size = 0);

/// Whether `method` has a synchronous run.
bool compresses_by_run(uint32_t method);

/// Whether the writer can compress with `method`.
bool can_compress(uint32_t method);

}  // namespace zip
