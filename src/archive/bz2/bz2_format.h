#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/codec/bzip2_output.h"
#include "archive/fs/file.h"
#include "archive/generic/handles.h"
#include "archive/generic/listener.h"
#include "archive/generic/reader.h"
#include "archive/stage/bzip2_stage.h"

// The single-stream .bz2 file as an archive of one item named "-".

namespace bz2 {

/// The item's one name.
inline const std::string kItemName = "-";

class output : public bzip2::output {
public:
    using bzip2::output::output;
};

class input : public bzip2::input {
public:
    using bzip2::input::input;
};

/// Compresses the first of the paths it is given into its target file, which then takes the source's modification
/// time and the mode 0666 less the umask.
class writer : public generic::old_writer {
public:
    explicit writer(fs::file& target);

    /// The bzip2 level; -1 is 5.
    void set_level(int level) { fLevel = level; }
    void copy(const std::vector<std::string>& paths) override;

private:
    fs::file& fTarget;
    int64_t fStart;  // the target's position when the writer was made
    int fLevel = -1;
};

/// Offers the stream as one file named "-": sequentially with its decoded data, else with where the stream begins.
class reader : public generic::reader {
public:
    using generic::reader::reader;
    ~reader() override { stop(); }

protected:
    void _run() override;

private:
    std::unique_ptr<input> fItemInput;
};

/// Opens the stream at the position the reader gave.
class decoder : public generic::item_decoder<input> {
public:
    using generic::item_decoder<input>::item_decoder;

    nio::input* open(const generic::data& locator) override;
};

using reader_interface = generic::reader_handle<reader>;
using decoder_interface = generic::decoder_handle<decoder>;

}  // namespace bz2
