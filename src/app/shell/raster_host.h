#pragma once

/// Gives the 3D library's window, screen and input helpers the desktop, for as long as the object lives.
class RasterHostInstallation {
public:
    RasterHostInstallation();
    ~RasterHostInstallation();
    RasterHostInstallation(const RasterHostInstallation&) = delete;
    RasterHostInstallation& operator=(const RasterHostInstallation&) = delete;
};
