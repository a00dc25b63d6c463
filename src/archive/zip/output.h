#pragma once

#include <memory>
#include <string>

#include "archive/crc/digest.h"
#include "archive/nio/block.h"
#include "archive/nio/digest.h"
#include "archive/nio/filter.h"
#include "archive/zip/records.h"

namespace zip {

class encryption_stage;

/// The output chain of one item: plain bytes in; compressed, enciphered bytes into the archive. When the item ends
/// the header's sizes and CRC are filled in. The chain runs CRC -> compressor -> cipher -> archive.
class output : public nio::filter_output {
public:
    output(nio::output& raw, item_header& header, std::string passphrase, int param, int level, bool test_mode);
    ~output() override;

    /// Builds the chain and writes what precedes the data (salt and verifier, or the encryption header).
    void begin() override;
    void write(const char* bytes, size_t n) override;
    void flush() override;
    /// Ends the chain, writes the authentication code and the descriptor where due, and updates the header.
    void end() override;
    /// Begins, takes every byte of `source` and ends. A codec that runs over a whole stream runs here on the caller's
    /// thread, pulling from `source`: no stage thread, no hand-over per item.
    void pump(nio::input& source);

    /// Fills the block with random bytes: from the system's secure source, or from a fixed seed in test mode.
    static void _make_salt(nio::block<true>& salt, bool test_mode);

private:
    nio::output& _begin_encryption();
    void _finish(uint32_t crc);

    uint64_t fWritten = 0;
    nio::output& fRaw;
    item_header& fHeader;
    std::string fPassphrase;
    int fParam;
    int fLevel;
    bool fTestMode;
    bool fWideDescriptor;  // the local header written before the data holds a Zip64 extra
    uint64_t fStart = 0;
    std::unique_ptr<nio::digest_output<crc::crc32>> fCrc;
    std::unique_ptr<nio::filter_output> fCompressor;
    std::unique_ptr<encryption_stage> fEncryption;
};

}  // namespace zip
