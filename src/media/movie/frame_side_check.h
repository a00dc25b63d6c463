#pragma once

class QK_MediaBaseIO;

/// False, with the reason as the error of `io`, when a frame of `width` by `height` pixels has a side longer than
/// `longestSide`, what the format's encoder takes; 0 means no limit. The reason names the size and the limit.
bool CheckLongestSide(QK_MediaBaseIO* io, int width, int height, int longestSide, const char* domain);
