#pragma once

/// How to lay layers out in a grid. They move into it over time when the end frame is after the start frame.
struct GridParams {
    int fStartFrame = 0;
    int fEndFrame = 0;
    bool fFitToPanel = false;
};

/// How to scatter layers; the frames are as for a grid.
struct ScatterParams {
    int fStartFrame = 0;
    int fEndFrame = 0;
    int fDistance = 50;  ///< From 0 to 100; at 50 the circles around the layers just touch.
    bool fFitToPanel = false;
    bool fRandomRotation = true;
    int fRotation = 45;  ///< Degrees; the limit either way when it is random.
};
