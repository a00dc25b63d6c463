/*
 * Text constants for the program's name, version and build number.
 */
#pragma once

inline constexpr const char* kApplicationName = "Panelvia";
inline constexpr const char* kApplicationVersion = "1.3";
inline constexpr const char* kBuildNumber = "14633";
