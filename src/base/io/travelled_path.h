#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/io/qk_path.h"

/// A path that a document or a model kept from the machine it was made on may separate its folders with backslashes
/// and begin with a drive letter ("C:\Users\ann\story\art\wood.png"). Where it names no file here, the file has often
/// travelled with the document, beside it, in its folders or in a folder beside the document's, under its own name
/// (or, from a machine that takes names in either case for one, a name that differs only in case).

/// How many of the last names of such a path are looked for: a document lies few folders above or below its media,
/// and a path of a great many names costs no more looks than this.
inline constexpr int kMostTravelledNames = 4;
/// How far above the document's folder its media are looked for: in a folder beside its own, and no higher.
inline constexpr int kMostFoldersAbove = 1;

/// The name of the file that the path names, after its last slash or backslash: "wood.png" for the path above.
QK_String TravelledFileName(std::string_view written);

/// The file that names a layer of a layered picture ("cast.psd" of "cast.psd*3*"); the path itself for a whole file.
std::string_view WithoutLayerMark(std::string_view written);

/// The file that the path names found from `folder`: beside it under its own name, as such a file was always looked
/// for; then in its folders by the path's last names, the longest first ("story/art/wood.png", then "art/wood.png");
/// then by those names of a folder and more in the folder above it ("../art/wood.png"), but in no folder higher. A name
/// that is not there matches the one name there that differs from it only in case, never one of several. A layer of a
/// layered picture is found as its picture, and keeps its mark. Empty when none of them is there.
QK_Path FindTravelledFile(const QK_Path& folder, std::string_view written);

/// While one lives on a thread, the searches there list each folder at most once: a document that names many files
/// that are not here, in a folder of many files, reads that folder once rather than once for each. A file that appears
/// meanwhile may be missed by a name in another case, so it lives only while one document is read.
class TravelledSearchScope {
public:
    TravelledSearchScope();
    ~TravelledSearchScope();
    TravelledSearchScope(const TravelledSearchScope&) = delete;
    TravelledSearchScope& operator=(const TravelledSearchScope&) = delete;

    /// The names in `folder`, listed when first asked for on this thread within a scope, and anew without one; valid
    /// until the next call.
    static const std::vector<QK_String>& NamesIn(const QK_Path& folder);

private:
    TravelledSearchScope* fOuter;
    std::map<std::string, std::vector<QK_String>, std::less<>> fListings;
};
