#pragma once

#include <string>

#include "archive/fs/file.h"
#include "archive/nio/multi_input.h"

namespace fs {

/// Reads a numbered series of files as one: name.marker1.ext, name.marker2.ext, ... with the number written in
/// `digits` digits. A name without the marker is a series of one.
class segmented_input : public nio::multi_input {
public:
    /// `first` is open on the first file of the series and is reopened on each following one.
    segmented_input(file& first, std::string marker, int digits);

protected:
    bool next() override;
    int64_t _tell() const override { return int64_t(fPosition); }
    bool _seek(uint64_t position) override;
    size_t _read(char* buffer, size_t n) override;

private:
    std::string SegmentName(int number) const;

    file& fFile;
    std::string fFirstPath;
    std::string fMarker;
    int fDigits;
    int fSegment = 2;
    uint64_t fPosition = 0;
};

}  // namespace fs
