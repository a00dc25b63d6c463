#pragma once

// The timeline's own message codes. Those of the page tabs go to the tabs and their bar; 7100 to 7104 go up the
// handler chain for whoever wants the keys.

namespace Timeline {

enum : int {
    FrameScrolled = 7009,
    RowsScrolled = 7010,
    SliderMoved = 7012,
    AutoScrollTick = 7013,
    ZoomOut = 7021,
    ZoomIn = 7022,
    PageUpShift = 7100,
    PageDownShift = 7101,
    PageUp = 7102,
    PageDown = 7103,
    EndKey = 7104,
};

/// Of the page tabs and their bar.
enum : int {
    ScrollTabsLeft = 8001,
    ScrollTabsRight = 8002,
    TogglePageVisible = 8003,
    TogglePageLock = 8004,
    TogglePresentationMode = 8005,
    RebuildTabs = 8006,
    TransitionDuration = 8010,
    FirstTransition = 8011,  ///< Cut; up to 8018, in the order of kTransitions.
    LastTransition = 8018,
};

}  // namespace Timeline
