#pragma once

/// Whether a JPEG file of Huffman-coded data claims more blocks of samples than the whole file could hold, at the
/// least bit that each one takes: FreeImage makes up what is missing, taking room for every pixel first, and reports
/// success. False for a file that could hold them, and for one that is no such JPEG.
bool JpegClaimsMoreThanItHolds(const char* path);
