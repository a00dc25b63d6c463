#pragma once

/// Whether a JPEG file of Huffman-coded data claims more blocks of samples than the whole file could hold, at the
/// least bit that each one takes: FreeImage makes up what is missing, taking room for every pixel first, and reports
/// success. False for a file that could hold them, and for one that is no such JPEG.
bool JpegClaimsMoreThanItHolds(const char* path);

/// Whether a JPEG file's picture data ends, with the file or at a marker, before the rows it claims, whatever the
/// decoder warned of first: FreeImage tells only of the first warning, and makes up the rows. False for a file that
/// holds them, however damaged otherwise, and for one that is no JPEG.
bool JpegEndsBeforeItsRows(const char* path);
