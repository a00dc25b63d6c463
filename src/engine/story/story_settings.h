#pragma once

// The settings of a story live in the metadata of its layers, under these keys. Durations count frames, and one of 0 or
// less is worked out from the animation.

// Of the page switch.
inline constexpr const char* kDefaultPanelDurationKey = "default_panel_duration";
inline constexpr const char* kAutomaticPanelOpacityKey = "automatic_panel_opacity";

// Of a page.
inline constexpr const char* kPageDurationKey = "page_duration";
inline constexpr const char* kPresentationModeKey = "presentation_mode";
inline constexpr const char* kPageEndingKey = "page_ending";
inline constexpr const char* kPageBackgroundColorKey = "page_bgcolor";
inline constexpr const char* kSceneStyleKey = "scene_style";
inline constexpr const char* kTransitionKey = "transition";
inline constexpr const char* kTransitionDurationKey = "transition_duration";

// Of a panel.
inline constexpr const char* kPanelDurationKey = "panel_duration";
inline constexpr const char* kPanelInheritsStyleKey = "panel_inherits_default_style";
inline constexpr const char* kAnimatablePanelKey = "animatable_panel";

// Of other layers, and of any.
inline constexpr const char* kFloaterDurationKey = "floater_duration";
inline constexpr const char* kLayerDurationKey = "layer_duration";
inline constexpr const char* kIgnoreAutoCameraKey = "ignore_autocamera";
inline constexpr const char* kKeyframeSynchronizationKey = "keyframe_synchronization";

enum PageEndingCode : int {
    kPageEndingContinue = 0,
    kPageEndingPause = 1,
    kPageEndingLoop = 2,
    kPageEndingRestart = 3,
};

/// A page's transition plays on leaving it. This one is none at all; the switch layer names the others.
inline constexpr int kPageTransitionCut = 1;
inline constexpr int kDefaultTransitionDuration = 12;
inline constexpr float kDefaultAutomaticPanelOpacity = 0.1f;

/// The most frames a page, panel or floater lasts, set or worked out: as far as a frame can be typed or picked on the
/// timeline. Laying the pages out walks every frame of each, so a longer one, typed or read from a file, froze the
/// program for minutes.
inline constexpr int kLongestDuration = 1000000;

/// The hold of a camera key at which playback waits for the reader.
inline constexpr int kPausePointHold = -1;

// In document units.
inline constexpr float kPageWidth = 5.5f;
inline constexpr float kPageHeight = 8.5f;
/// The curvature of a rectangular panel's corners.
inline constexpr float kPanelCornerCurvature = 0.001f;

/// How `PlixUtils::AutoCamera` tours a page.
struct PlixAutoCameraSettings {
    float fTravelSpeed = 4;     ///< Document units a second.
    float fFrameMargin = 1.1f;  ///< How much larger the view is than the layer in it.
    bool fSelectedOnly = false;
    bool fTargetsOnly = false;  ///< Visits only edit-only layers, which serve as camera targets.
    bool fPausePoints = false;  ///< Waits for the reader at the end of every visit.
};
