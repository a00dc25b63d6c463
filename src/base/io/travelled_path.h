#pragma once

#include <string_view>

#include "base/io/qk_path.h"

/// A path that a document or a model kept from the machine it was made on may separate its folders with backslashes
/// and begin with a drive letter ("C:\Users\ann\story\art\wood.png"). Where it names no file here, the file has often
/// travelled with the document, beside it or in its folders under its own name.

/// How many of the last names of such a path are looked for: a document lies few folders above its media, and a path
/// of a great many names costs no more looks than this.
inline constexpr int kMostTravelledNames = 4;

/// The name of the file that the path names, after its last slash or backslash: "wood.png" for the path above.
QK_String TravelledFileName(std::string_view written);

/// The file that the path names found inside `folder`: beside it under its own name, as such a file was always looked
/// for, and then in its folders by the path's last names, the longest first ("story/art/wood.png", then
/// "art/wood.png"); empty when none of them is there.
QK_Path FindTravelledFile(const QK_Path& folder, std::string_view written);
