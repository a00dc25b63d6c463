#pragma once

// What the openers, loaders and savers that answer with an integer return. Scripts see these numbers.
constexpr int kResultOk = 0;
constexpr int kResultNoMemory = -1;
constexpr int kResultBadArgument = -3;
constexpr int kResultEmptyImage = -4;
constexpr int kResultReadFailed = -5;
constexpr int kResultNotOpened = -6;
constexpr int kResultWriteFailed = -7;
constexpr int kResultUnknownFormat = -8;
