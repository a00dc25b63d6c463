#pragma once

/// The first word of every document.
inline constexpr const char* kDocumentMimeType = "application/x-vnd.qk_vexodoc";
/// Comments, which older readers skip: the heading promises the last line, so that a file cut short can tell. Files
/// without the promise were written before it and end wherever they end.
inline constexpr const char* kEndMarkPromise = "#ends_with_end_mark";
inline constexpr const char* kEndMark = "#end";
/// The comment line that every writer puts before the layers, whether there are any or not.
inline constexpr const char* kLayersHeading = "### layers";
/// The metadata key under which a file holds its picture, as a JPEG in Base64.
inline constexpr const char* kDocumentThumbnailKey = "DocumentThumbnail";

enum VexoStereoMode : int {
    kStereoModeOff = 0,
    kStereoModeAnaglyph = 1,
    kStereoModeSideBySide = 2,
    kStereoModeCrossed = 3,
};

/// The eye that is being rendered.
enum VexoStereoView : int { kStereoOff = 0, kStereoLeftEye = 1, kStereoRightEye = 2 };

enum LayerCompState : int {
    LAYER_COMP_ACTIVATE = 0,    ///< Shows the comp's layers.
    LAYER_COMP_DEACTIVATE = 1,  ///< Hides them, but for groups.
    LAYER_COMP_SET = 2,         ///< Shows them and hides all others.
};

enum AudioScope : int { kAllAudio = 0, kAudioInGroups = 1, kTopLevelAudio = 2 };

// Notifications. Each carries the pointer "VexoDoc".
constexpr int NOTIFY_DOCUMENT_CHANGED = -101000;
constexpr int NOTIFY_FRAME_CHANGED = -100996;
constexpr int NOTIFY_STYLES_CHANGED = -100991;  ///< After a renaming, with "OldName" and "NewName".
constexpr int NOTIFY_SELECTED_STYLE_RESTORED = -100982;
constexpr int NOTIFY_UNDO_BEGINS = -100970;
constexpr int NOTIFY_MEDIA_PATH_CHANGED = -100965;  ///< "OriginalPath" and "NewPath"
