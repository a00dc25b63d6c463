#pragma once

/// Whether the first picture of a GIF file claims more pixels than the rest of the file could hold: FreeImage makes
/// up what is missing and reports success. False for a file that holds them, and for one that is no GIF.
bool GifClaimsMoreThanItHolds(const char* path);
