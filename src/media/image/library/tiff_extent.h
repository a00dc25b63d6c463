#pragma once

/// Whether a TIFF file ends before the parts of its first picture that its directory places: the directory itself, its
/// rows, where they lie, its palette, its profile and the like. libtiff reads such a file without an error where only
/// the palette is cut, and shows the picture's indexes as greys. False for a whole file and for one that is no TIFF.
bool TiffEndsBeforeItsPicture(const char* path);

/// Whether a file is a TIFF picture of colours in the ICC's L*a*b* encoding, which neither FreeImage nor libtiff turns
/// into colours.
bool IsTiffOfIccLab(const char* path);
