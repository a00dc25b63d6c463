/*
 * Sorts pick records by z alone: Order(2, 5) is 1, so the larger z goes first; ties give 0.
 */
#include "raster3d/pb_pick.h"

namespace {

int Order(int32_t a, int32_t b) {
    return (b > a) - (b < a);
}

}  // namespace

int CompareZID(const CPB_ScannerPick::sZID& a, const CPB_ScannerPick::sZID& b, void*) {
    return Order(a.z, b.z);
}

int CompareZIDXY(const CPB_ScannerPick::sZIDXY& a, const CPB_ScannerPick::sZIDXY& b, void*) {
    return Order(a.z, b.z);
}
