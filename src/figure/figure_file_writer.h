#pragma once

#include <string>

#include "figure/zlk_figure.h"

/// The text of a figure file that holds the scene, keys and all. Reading it gives the same scene.
std::string WriteFigureText(const ZlkSceneContents& contents);
