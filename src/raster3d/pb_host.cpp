/*
 * Keeps one process-wide host pointer; installing swaps it without deleting the old host.
 */
#include "raster3d/pb_host.h"

#include <utility>

namespace {

IPB_Host* gHost = nullptr;

}  // namespace

IPB_Host* PB_SetHost(IPB_Host* host) {
    return std::exchange(gHost, host);
}

IPB_Host* PB_GetHost() {
    return gHost;
}
