#pragma once

/// Why `DrawMe` is called.
enum LayerDrawModeType : int {
    kDrawBelowCurrent = 0,  ///< A layer under the selected one.
    kDrawCurrent = 1,
    kDrawOverlay = 2,  ///< Points, bones and handles, over everything.
    kDrawAboveCurrent = 3,
    kDrawShapesOnly = 4,  ///< Previews and fast rendering: no editing aids.
    kDrawNothing = 5,     ///< Layers are visited as for output, and draw nothing.
    kDrawOnionSkin = 8,
    kDrawOnionSkinOfOthers = 9,  ///< Becomes kDrawOnionSkin inside the selected layer.
    kDrawForPicking = 10,
};

/// Travels down the tree with `DrawMe`. Groups change it as they pass the selected layer.
struct VexoLayerDrawMode {
    int fType = kDrawBelowCurrent;

    bool IsOnionSkin() const { return fType == kDrawOnionSkin || fType == kDrawOnionSkinOfOthers; }
};

/// What the user is doing while the edit view draws. Anything but idle asks for speed.
struct VexoDrawStatus {
    enum State : int { kIdle = 0, kDragging = 1, kPlaying = 2 };

    int fState = kIdle;
    float fDetail = -1;
};
