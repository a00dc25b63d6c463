#pragma once

/// Whether a Targa file ends before the pixels that its header claims: FreeImage makes up what is missing and reports
/// success. False for a whole file and for one that is no Targa of the kinds FreeImage reads.
bool TargaEndsBeforeItsPicture(const char* path);
