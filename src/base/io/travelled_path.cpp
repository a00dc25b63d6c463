#include "base/io/travelled_path.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kSeparators = "/\\";

/// Where each of the path's last names begins, the last one first; the empty name between two separators is none.
std::vector<size_t> TravelledNameStarts(std::string_view written) {
    std::vector<size_t> starts;
    for (size_t end = written.size(); end > 0 && starts.size() < size_t(kMostTravelledNames);) {
        const size_t separator = written.find_last_of(kSeparators, end - 1);
        const size_t start = separator == written.npos ? 0 : separator + 1;
        if (start < end)
            starts.push_back(start);
        if (separator == written.npos)
            break;
        end = separator;
    }
    return starts;
}

/// "C:/Users": a drive is no folder that travels.
bool BeginsWithDrive(std::string_view names) {
    return names.size() >= 2 && names[1] == ':' && std::isalpha(static_cast<unsigned char>(names[0]));
}

}  // namespace

QK_String TravelledFileName(std::string_view written) {
    const size_t separator = written.find_last_of(kSeparators);
    return QK_String(std::string(separator == written.npos ? written : written.substr(separator + 1)));
}

QK_Path FindTravelledFile(const QK_Path& folder, std::string_view written) {
    const auto inside = [&](size_t start) {
        std::string names(written.substr(start));
        std::ranges::replace(names, '\\', QK_Path::separator);
        const QK_Path candidate = folder.Child(names.c_str());
        return BeginsWithDrive(names) || !candidate.FileExists() ? QK_Path() : candidate;
    };
    const std::vector<size_t> starts = TravelledNameStarts(written);
    if (starts.empty())
        return {};
    if (QK_Path beside = inside(starts.front()); !beside.IsEmpty())
        return beside;
    for (auto start = starts.rbegin(); start + 1 != starts.rend(); ++start) {
        if (QK_Path below = inside(*start); !below.IsEmpty())
            return below;
    }
    return {};
}
