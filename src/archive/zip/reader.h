#pragma once

#include <memory>

#include "archive/generic/reader.h"
#include "archive/zip/input.h"
#include "archive/zip/records.h"

namespace zip {

/// Walks a zip archive on its worker thread, through its central directory or, when sequential, item by item from
/// the front, and hands over each folder, file and data fork.
class reader : public generic::reader {
public:
    using generic::reader::reader;
    ~reader() override { stop(); }

protected:
    void _run() override;

private:
    void _read_item();
    void _offer_item(const item_header& header);
    /// Skips an item's data: its compressed size, its descriptor, or a decoding to nowhere when the size is unknown.
    void _advance(const item_header& header);

    std::unique_ptr<input> fItemInput;
};

/// Opens one item by the offset of its local header, for random access.
class decoder : public generic::decoder {
public:
    using generic::decoder::decoder;

    nio::input* open(const generic::data& locator) override;
    void close() override;

private:
    std::unique_ptr<input> fOpen;
};

/// The handle a consumer holds: a zip reader over an input.
class reader_interface {
public:
    reader_interface(nio::input& in, bool sequential, bool option)
        : fReader(std::make_unique<reader>(in, sequential, option)) {}
    generic::reader* operator->() { return fReader.get(); }

private:
    std::unique_ptr<reader> fReader;
};

class decoder_interface {
public:
    explicit decoder_interface(nio::input& in) : fDecoder(std::make_unique<decoder>(in)) {}
    generic::decoder* operator->() { return fDecoder.get(); }

private:
    std::unique_ptr<decoder> fDecoder;
};

}  // namespace zip
