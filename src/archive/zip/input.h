#pragma once

#include <memory>
#include <string>

#include "archive/crc/digest.h"
#include "archive/generic/element.h"
#include "archive/nio/digest.h"
#include "archive/nio/limited_input.h"
#include "archive/zip/records.h"

namespace zip {

class decryption_stage;

/// The input chain of one item: given its header and the archive positioned at its data, it deciphers,
/// decompresses and checks the data, and hands out the plain bytes. The checks run at `end`.
class input : public nio::filter_input {
public:
    /// `locator`, when given, carries the central directory's sizes and CRC of the item. An empty passphrase opens no
    /// encrypted item.
    input(nio::input& source, const item_header& header, std::string passphrase,
          const generic::data* locator = nullptr);
    ~input() override;

    void begin() override;
    void end() override;
    int64_t size() const override { return int64_t(fHeader.uncompressed_size); }

protected:
    size_t _read(char* buffer, size_t n) override;
    [[noreturn]] virtual void _get_passphrase();

private:
    /// Runs a step of reading; a failure of an item under the traditional cipher gets a word on the passphrase.
    template <class Step>
    auto Explained(Step step) -> decltype(step());
    size_t ReadPlain(char* buffer, size_t n);
    void EndPlain();
    void TakeCentralSizes(const generic::data& locator);
    uint64_t DataLength() const;
    void ReadDescriptor();
    void RestoreSignature();

    item_header fHeader;
    std::string fPassphrase;
    bool fSizeKnown = false;  // the uncompressed size is known before the data
    bool fLimited = false;
    uint64_t fDelivered = 0;
    std::unique_ptr<nio::limited_input> fWindow;
    std::unique_ptr<decryption_stage> fDecryption;
    std::unique_ptr<nio::filter_input> fDecompressor;
    std::unique_ptr<nio::digest_input<crc::crc32>> fCrc;
    bool fBegun = false;
};

}  // namespace zip
