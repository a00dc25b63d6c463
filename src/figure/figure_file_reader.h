#pragma once

#include <string>
#include <string_view>

#include "figure/zlk_figure.h"

/// Reads the text of a figure file into `contents`, appending its figures and textures. Every count, index and number
/// is checked. On failure `error` says why, and `contents` is as it was.
bool ReadFigureText(std::string_view text, ZlkSceneContents& contents, std::string& error);
