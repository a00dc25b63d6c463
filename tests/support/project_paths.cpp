/*
 * Joins a relative path to a root folder fixed at compile time.
 */
#include "tests/support/project_paths.h"

std::string SourcePath(const std::string& relative) {
    return PANELVIA_SOURCE_DIR "/" + relative;
}

std::string BuildPath(const std::string& relative) {
    return PANELVIA_BUILD_DIR "/" + relative;
}
