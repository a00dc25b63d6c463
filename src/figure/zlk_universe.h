#pragma once

#include <memory>
#include <string>

#include "figure/zlk_path.h"

/// The figure folder that scenes are made in: it must hold the marker file "figures.json", and its "Textures"
/// folder is where a texture is looked for when it is not beside the scene's file.
class ZlkUniverse {
public:
    /// `instancing` is kept for the callers' sake; every scene has its own copy of its figures.
    static std::unique_ptr<ZlkUniverse> Create(const char* folder, int instancing);

    /// Checks the folder. 0 when it is a figure folder; until then no scene can be made in it.
    int BigBang();
    bool HasBegun() const { return fBegun; }
    const ZlkPath& Folder() const { return fFolder; }

private:
    explicit ZlkUniverse(const char* folder) : fFolder(folder) {}

    ZlkPath fFolder;
    bool fBegun = false;
};
