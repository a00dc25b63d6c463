/*
 * Presents numbered files as one stream by reopening a single borrowed file object on each
 * successor's path. Names are derived from the first path and a counter, and the series ends at
 * the first name that does not exist. Seeking restarts at the first file and reads forward, so its
 * cost grows with the position.
 */
#include "archive/fs/segmented_input.h"

#include "archive/fs/paths.h"

namespace fs {

namespace {

std::string Padded(int number, int digits) {
    std::string text = std::to_string(number);
    // A longer number is kept whole: with three digits 7 gives 007, while 1000 stays 1000.
    if (int(text.size()) < digits)
        text.insert(0, size_t(digits - int(text.size())), '0');
    return text;
}

}  // namespace

segmented_input::segmented_input(file& first, std::string marker, int digits)
    : fFile(first), fFirstPath(first.path()), fMarker(std::move(marker)), fDigits(digits) {
    attach(first);
}

std::string segmented_input::SegmentName(int number) const {
    std::string name = last_name(fFirstPath), extension;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        extension = name.substr(dot);
        name.resize(dot);
    }
    // With marker "_" and two digits, "disk_01.zip" splits into "disk_01" and ".zip"; "_01" ends
    // the stem, so number 2 gives "disk_02.zip".
    std::string first = fMarker + Padded(1, fDigits);
    size_t at = name.rfind(first);
    if (fMarker.empty() || at == std::string::npos || at + first.size() != name.size())
        return {};
    name = name.substr(0, at + fMarker.size()) + Padded(number, fDigits);
    std::string folder = folder_part(fFirstPath);
    return (folder.empty() ? "" : folder + "/") + name + extension;
}

bool segmented_input::next() {
    if (fSource)
        fFile.close();
    // Cleared before the lookup, so a further call after the end does not close the file again.
    fSource = nullptr;
    std::string following = SegmentName(fSegment);
    if (following.empty() || following == fFile.path() || !exists(following))
        return false;
    fFile.set_path(following);
    fFile.open();
    attach(fFile);
    ++fSegment;
    return true;
}

size_t segmented_input::_read(char* buffer, size_t n) {
    size_t got = nio::multi_input::_read(buffer, n);
    fPosition += got;
    return got;
}

bool segmented_input::_seek(uint64_t position) {
    // Start again from the first file, which `next` would pass over as the current one.
    fFile.close();
    fFile.set_path(fFirstPath);
    fFile.open();
    attach(fFile);
    fSegment = 2;
    fPosition = 0;
    char scrap[65536];
    uint64_t left = position;
    while (left) {
        // Going through _read rebuilds fPosition while the bytes are discarded.
        size_t got = _read(scrap, size_t(std::min<uint64_t>(left, sizeof scrap)));
        if (got == 0)
            return false;
        left -= got;
    }
    return true;
}

}  // namespace fs
