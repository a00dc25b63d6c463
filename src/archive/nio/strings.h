#pragma once

#include <string>

#include "archive/basic/buffer.h"
#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

/// Reads `read_size` bytes (`size` when 0) and keeps the first `size`; with `stop_at_nul` the text ends before
/// the first NUL. Too few bytes throw "input stream is too short to complete a string".
std::string read_string(input& in, size_t size, size_t read_size = 0, bool stop_at_nul = false);
/// `read_string`, then decoded from `encoding` to UTF-8 unless it is UTF-8 already.
std::string read(input& in, int encoding, size_t size, size_t read_size = 0, bool stop_at_nul = false);
/// Reads up to a NUL (consumed, not kept) or the end, decoded from `encoding` to UTF-8.
std::string read_c(input& in, int encoding);
/// Reads the next line that is not empty into `line`, which `line`'s size limits; the buffer is cut to what was
/// stored. Line ends are CR and LF. With `skip_rest`, the part of a long line beyond the buffer is dropped;
/// otherwise it stays in the input. False at the end of the input, when no byte was read.
bool read_line(input& in, basic::buffer<char>& line, bool skip_rest);

/// Writes the text cut to `max_size` bytes (when not 0), padded with NUL bytes to `min_size`.
void write_string(output& out, const std::string& text, size_t min_size = 0, size_t max_size = 0);
/// `write_string` of a UTF-8 text in `encoding`.
void write(output& out, const std::string& text, int encoding, size_t min_size = 0, size_t max_size = 0);
/// The text in `encoding`, then one NUL.
void write_c(output& out, const std::string& text, int encoding);
/// The number of bytes `write` writes for the same arguments.
size_t written_size(const std::string& text, int encoding, size_t min_size = 0, size_t max_size = 0);

}  // namespace nio
