#pragma once

#include <memory>

#include "archive/codec/ppmd_model.h"
#include "archive/nio/transform.h"

namespace ppmdi {

// Compresses to zip method 98: a 2-byte header (order - 1, memory - 1 in MiB, restoration method) and the
// range-coded symbols, ended by an escape out of the lowest order.
class compressor : public nio::transform {
public:
    // Memory -1 is 50 MiB, 0 or below -1 is 1, at most 256; order -1 is 8, clamped to 2..16; the restoration
    // method (0 restart, 1 cut off, 2 freeze) is clamped to 0..2.
    compressor(nio::input& source, nio::output& sink, int memory, int order, int restore_method);
    ~compressor() override;

    int memory() const { return fMemory; }
    int order() const { return fOrder; }
    int restore_method() const { return fRestoreMethod; }

protected:
    void _run() override;

private:
    int fMemory, fOrder, fRestoreMethod;
    std::unique_ptr<model> fModel;
};

// Decodes a method-98 stream; the parameters come from its header. A stream that ends before its end marker is
// an error rather than a source of endless bytes.
class decompressor : public nio::transform {
public:
    decompressor(nio::input& source, nio::output& sink);
    ~decompressor() override;

protected:
    void _run() override;

private:
    std::unique_ptr<model> fModel;
};

}  // namespace ppmdi
