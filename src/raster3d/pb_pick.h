#pragma once

#include "raster3d/pb_scanner_pick.h"

/// Farthest first: b's depth against a's, without a subtraction that could overflow.
int CompareZID(const CPB_ScannerPick::sZID& a, const CPB_ScannerPick::sZID& b, void*);
int CompareZIDXY(const CPB_ScannerPick::sZIDXY& a, const CPB_ScannerPick::sZIDXY& b, void*);
