#include "base/io/travelled_path.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/io/qk_file_lister.h"
#include "base/text/ascii.h"

namespace {

thread_local TravelledSearchScope* gSearchScope = nullptr;

constexpr std::string_view kSeparators = "/\\";

/// "cast.psd*3*" is layer 3 of "cast.psd".
constexpr char kLayerMark = '*';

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
    return names.size() >= 2 && names[1] == ':' && (IsAsciiUpper(names[0]) || IsAsciiLower(names[0]));
}

/// The item `name` in `folder`; where there is none, the one item there whose name differs from it only in case.
QK_Path ChildInAnyCase(const QK_Path& folder, const std::string& name) {
    if (QK_Path exact = folder.Child(name.c_str()); exact.ItemExists())
        return exact;
    QK_Path found;
    for (const QK_String& entry : TravelledSearchScope::NamesIn(folder)) {
        if (!EqualsIgnoringCase(entry.View(), name))
            continue;
        // Which of several was meant is a guess.
        if (!found.IsEmpty())
            return {};
        found = folder.Child(entry);
    }
    return found;
}

/// The file that the names, separated by slashes or backslashes, lead to from `folder`.
QK_Path FileBelow(const QK_Path& folder, std::string_view names) {
    if (BeginsWithDrive(names))
        return {};
    QK_Path at = folder;
    for (size_t start = 0; start <= names.size() && !at.IsEmpty();) {
        const size_t end = std::min(names.find_first_of(kSeparators, start), names.size());
        if (end > start)
            at = ChildInAnyCase(at, std::string(names.substr(start, end - start)));
        start = end + 1;
    }
    return at.FileExists() ? at : QK_Path();
}

/// The folder above `folder`; empty above the top.
QK_Path FolderAbove(const QK_Path& folder) {
    QK_Path trimmed = folder;
    while (trimmed.Length() > 1 && trimmed.EndsWith("/"))
        trimmed = trimmed.Left(trimmed.Length() - 1);
    return trimmed.Parent();
}

QK_Path FindTravelledPicture(const QK_Path& folder, std::string_view written) {
    const std::vector<size_t> starts = TravelledNameStarts(written);
    if (starts.empty())
        return {};
    if (QK_Path beside = FileBelow(folder, written.substr(starts.front())); !beside.IsEmpty())
        return beside;
    // The names of a folder and more, the longest first: below this folder, then below the one that holds it. Higher
    // up, a folder of a common name ("Pictures/x.png" in the home folder) is seldom one that travelled with it.
    QK_Path from = folder;
    for (int above = 0; above <= kMostFoldersAbove && !from.IsEmpty(); ++above, from = FolderAbove(from)) {
        for (auto start = starts.rbegin(); start + 1 != starts.rend(); ++start) {
            if (QK_Path found = FileBelow(from, written.substr(*start)); !found.IsEmpty())
                return found;
        }
    }
    return {};
}

}  // namespace

QK_String TravelledFileName(std::string_view written) {
    const size_t separator = written.find_last_of(kSeparators);
    return QK_String(std::string(separator == written.npos ? written : written.substr(separator + 1)));
}

std::string_view WithoutLayerMark(std::string_view written) {
    const size_t mark = written.find(kLayerMark);
    return mark != written.npos && written.ends_with(kLayerMark) ? written.substr(0, mark) : written;
}

QK_Path FindTravelledFile(const QK_Path& folder, std::string_view written) {
    const std::string_view picture = WithoutLayerMark(written);
    const QK_Path found = FindTravelledPicture(folder, picture);
    return found.IsEmpty() ? found : QK_Path((found.Std() + std::string(written.substr(picture.size()))).c_str());
}

TravelledSearchScope::TravelledSearchScope() : fOuter(std::exchange(gSearchScope, this)) {}

TravelledSearchScope::~TravelledSearchScope() {
    gSearchScope = fOuter;
}

const std::vector<QK_String>& TravelledSearchScope::NamesIn(const QK_Path& folder) {
    if (!gSearchScope) {
        thread_local std::vector<QK_String> unscoped;
        unscoped = QK_FileLister(folder, true).Names();
        return unscoped;
    }
    auto& listings = gSearchScope->fListings;
    auto listed = listings.find(folder.View());
    if (listed == listings.end())
        listed = listings.emplace(folder.Std(), QK_FileLister(folder, true).Names()).first;
    return listed->second;
}
