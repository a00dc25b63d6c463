#pragma once

#include <string>

/// A path given from the top of the source tree.
std::string SourcePath(const std::string& relative);

/// A path given from the top of the build folder.
std::string BuildPath(const std::string& relative);
