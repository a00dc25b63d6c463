#pragma once

#include <memory>
#include <vector>

#include "archive/generic/writer.h"
#include "archive/zip/records.h"

namespace zip {

/// Writes a zip archive on its worker thread: each item's local header, each file's data through an item output
/// chain, the header again once the sizes are known (or a descriptor when the archive cannot seek), and at the end
/// the central directory and the end records.
class writer : public generic::writer {
public:
    using generic::writer::writer;
    ~writer() override { stop(); }

protected:
    void _run() override;

private:
    item_header _make_header(const generic::item& item) const;
    void _write_items(size_t& next, bool seekable);
    void _write_file(item_header& header, generic::fork& fork, bool seekable);
    void _finish();

    std::vector<item_header> fWrittenHeaders;
    generic::fork fBatchEnd;  // offered after a run of unattended items
    bool fBatchPending = false;
};

/// The handle the caller holds: a zip writer over an output.
class writer_interface {
public:
    explicit writer_interface(nio::output& out) : fWriter(std::make_unique<writer>(out)) {}
    generic::writer& operator*() { return *fWriter; }
    generic::writer* operator->() { return fWriter.get(); }

private:
    std::unique_ptr<writer> fWriter;
};

}  // namespace zip
