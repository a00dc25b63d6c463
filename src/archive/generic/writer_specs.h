#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The settings of a writer that formats other than zip interpret; a writer only stores them. -1 is unset.

namespace generic {

/// The digest methods to compute over each item, by number.
struct digest_spec {
    std::vector<int> methods;
};

struct filter_spec {
    int32_t method = -1;
};

/// The compression of one item.
struct compressor_spec {
    int32_t method = -1;
    int32_t param = -1;
    int32_t level = -1;
};

/// An error-correction coder and its strength.
struct ecc_coder_spec {
    int32_t method = -1;
    int32_t param = -1;
};

struct text_coder_spec {
    int32_t method = -1;
};

/// Which attributes to keep, and the name of the system whose attributes they are.
struct attributes_spec {
    int32_t method = -1;
    std::string name = "generic";
};

struct block_spec {
    int32_t method = -1;
    std::string text;
    int32_t param = -1;
};

struct index_spec {
    int32_t method = -1;
};

/// How an archive is split into segments: their size, and two further values of the format.
struct segment_spec {
    int64_t size = -1;
    int64_t first = 0;
    int64_t second = 0;
};

/// The modes besides test mode.
struct mode_flags {
    bool self = false;
    bool read_only = false;
    bool redundant = false;
    bool rogue = false;
};

}  // namespace generic
