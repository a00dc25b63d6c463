#pragma once

#include "media/support/b_string.h"

// Paths as plain texts. A classic path has colons between its names, and one in front when it is relative.

/// Each output may be null. A point that begins the path, or lies in the folder, starts no extension.
void bsSplitPath(const char* path, BString* folder, BString* name, BString* extension);
BString WithoutTrailingSlashes(const BString& path);

/// The first name of an absolute classic path is a folder in "/".
BString ClassicToPosix(const BString& path);
BString PosixToClassic(const BString& path);

inline constexpr int kPathBufferSize = 1024;
/// These two fill a buffer of that size, and return 0, or -1 when there is no path or it does not fit.
int PcToMacPath(const char* backslashPath, char* classicPath);
int MacToPosixPath(const char* classicPath, char* posixPath);
void bsUnix2MacFilename(char* path);
/// Whether the last name is short enough for a classic file system.
bool CheckLegalMacPath(const char* classicPath);

// None of these replaces an existing item.
bool createFileSystemLink(const char* link, const char* contents);
bool moveFile(const char* from, const char* to);
bool copyFile(const char* from, const char* to);

void showInFinder(const char* path, bool isFolder);
