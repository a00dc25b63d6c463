#pragma once

#include <memory>
#include <string>
#include <vector>

#include "figure/zlk_actor.h"
#include "figure/zlk_material.h"

/// A figure: a tree of parts with the materials they share.
struct ZlkFigure {
    std::string fName;
    std::vector<ZlkMaterial> fMaterials;
    /// Parents before their children; the first is the root.
    std::vector<std::unique_ptr<ZlkActor>> fActors;
};

/// What a figure file holds.
struct ZlkSceneContents {
    int fFramesPerSecond = 30;
    int fNumFrames = 1;
    std::vector<std::unique_ptr<ZlkFigure>> fFigures;
    /// As the file names them; materials refer to them by index.
    std::vector<std::string> fTextures;
};
