#pragma once

#include <memory>
#include <string>

#include "archive/codec/bzip2_output.h"
#include "archive/nio/pimpl.h"
#include "archive/stage/bzip2_stage.h"
#include "archive/stage/codec_spec.h"
#include "archive/stage/deflate_stage.h"
#include "archive/stage/ppmd_stage.h"

// The codec handles: channels that own their codec stage, made from numbers or from a text specification whose
// fields are those numbers in order.

namespace deflate {

/// Window bits.
inline const std::string std_input_spec = "15";
/// Window bits, level, zip flag.
inline const std::string std_output_spec = "15,6,0";

class output_interface : public nio::output_pimpl {
public:
    output_interface(nio::output& sink, int extent, int level, bool zip)
        : nio::output_pimpl(std::make_unique<deflate::output>(sink, extent, level, zip)) {}
    output_interface(nio::output& sink, const std::string& spec = std_output_spec)
        : output_interface(sink, nio::spec_field(spec, 0, 15), nio::spec_field(spec, 1, 6),
                           nio::spec_field(spec, 2, 0) != 0) {}
};

class input_interface : public nio::input_pimpl {
public:
    input_interface(nio::input& source, int extent)
        : nio::input_pimpl(std::make_unique<deflate::input>(source, extent)) {}
    input_interface(nio::input& source, const std::string& spec = std_input_spec)
        : input_interface(source, nio::spec_field(spec, 0, 15)) {}
};

}  // namespace deflate

namespace bzip2 {

inline const std::string std_input_spec;
/// The level.
inline const std::string std_output_spec = "5";

class output_interface : public nio::output_pimpl {
public:
    output_interface(nio::output& sink, int level) : nio::output_pimpl(std::make_unique<bzip2::output>(sink, level)) {}
    output_interface(nio::output& sink, const std::string& spec = std_output_spec)
        : output_interface(sink, nio::spec_field(spec, 0, 5)) {}
};

class input_interface : public nio::input_pimpl {
public:
    /// The text configures nothing: the stream carries its own block size.
    explicit input_interface(nio::input& source, const std::string& = std_input_spec)
        : nio::input_pimpl(std::make_unique<bzip2::input>(source)) {}
};

}  // namespace bzip2

namespace ppmdi {

inline const std::string std_input_spec;
/// Memory in MiB, model order, restoration method.
inline const std::string std_output_spec = "50,8,0";

class output_interface : public nio::output_pimpl {
public:
    output_interface(nio::output& sink, int memory, int order, int restore_method)
        : nio::output_pimpl(std::make_unique<ppmdi::output>(sink, memory, order, restore_method)) {}
    output_interface(nio::output& sink, const std::string& spec = std_output_spec)
        : output_interface(sink, nio::spec_field(spec, 0, 50), nio::spec_field(spec, 1, 8),
                           nio::spec_field(spec, 2, 0)) {}
};

class input_interface : public nio::input_pimpl {
public:
    /// The stream carries the model's parameters.
    explicit input_interface(nio::input& source, const std::string& = std_input_spec)
        : nio::input_pimpl(std::make_unique<ppmdi::input>(source)) {}
};

}  // namespace ppmdi
