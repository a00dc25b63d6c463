#pragma once

#include <memory>
#include <vector>

#include "archive/generic/handles.h"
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

    // Walking the central directory needs no worker thread: these run it on the consumer's, from the directory read
    // whole at `begin`. A sequential walk runs on the worker.
    void begin() override;
    generic::element* next() override;
    void done() override;
    void end() override;

protected:
    void _run() override;

private:
    enum step { kItemStep, kPassphraseStep, kForkStep };

    /// Reads and checks the end records and the whole central directory.
    std::vector<item_header> _read_directory();
    generic::item& _fill_item(const item_header& header);
    void _fill_fork(const item_header& header);
    void _read_item();
    void _read_item(const item_header& header);
    /// The length of the data in front of the archive when every offset in it is off by that length, else 0.
    uint64_t _prefix_length(const end_header_group& group, uint64_t end_record);
    /// Refuses a directory entry, the `index`th, that the reading of it has carried past the end record's start.
    void _check_entry_end(uint64_t index, const end_header_group& group, uint64_t end_record);
    /// Refuses an end record that counts fewer items than the directory holds.
    void _check_count(const end_header_group& group, uint64_t counted);
    /// Refuses items whose data would overlap another's.
    static void _check_overlaps(const std::vector<item_header>& headers);
    void _offer_item(const item_header& header);
    /// Skips an item's data: its compressed size, its descriptor, or a decoding to nowhere when the size is unknown.
    void _advance(const item_header& header);

    std::unique_ptr<input> fItemInput;
    std::vector<item_header> fHeaders;  // central-directory walk: the directory, and where the walk stands
    size_t fNext = 0;
    step fStep = kItemStep;
    std::unique_ptr<basic::cloneable_exception> fKept;
};

/// Opens one item by the offset of its local header, for random access.
class decoder : public generic::item_decoder<input> {
public:
    using generic::item_decoder<input>::item_decoder;

    nio::input* open(const generic::data& locator) override;
};

using reader_interface = generic::reader_handle<reader>;
using decoder_interface = generic::decoder_handle<decoder>;

}  // namespace zip
