#pragma once

#include <memory>
#include <string>

#include "archive/nio/block.h"
#include "archive/nio/filter.h"
#include "archive/zip/records.h"

namespace zip {

/// The cipher stages of one item, on writing: what precedes the data (salt and verifier, or the 12-byte header),
/// the enciphering stage, and the authentication code after the data.
class encryption_stage {
public:
    encryption_stage();
    virtual ~encryption_stage();

    using salt_maker = void (*)(nio::block<true>&, bool test_mode);
    /// Writes what precedes the data to `raw` and returns the stage the compressor writes into.
    nio::output& begin(nio::output& raw, item_header& header, const std::string& passphrase, bool test_mode,
                       salt_maker make_salt);
    /// Ends the stages and writes the authentication code; an AE-2 item's CRC becomes 0.
    void end(nio::output& raw, item_header& header);

private:
    struct stages;
    std::unique_ptr<stages> fStages;
};

/// The cipher stages of one item, on reading.
class decryption_stage {
public:
    decryption_stage();
    ~decryption_stage();

    /// Reads what precedes the data from `raw`; throws "bad zip passphrase" when the passphrase does not verify.
    void read_header(nio::input& raw, const item_header& header, const std::string& passphrase);
    /// Puts the deciphering stages over `source` and returns the one the decompressor reads from.
    nio::input& attach(nio::input& source);
    /// Ends the stages and checks the authentication code that follows the data in `raw`.
    void end(nio::input& raw);

private:
    struct stages;
    std::unique_ptr<stages> fStages;
};

}  // namespace zip
