#pragma once

// The numbers below are stored in documents and known to scripts. Layers keep any other number as it is given.

enum LayerTypeCode : int {
    LT_UNKNOWN = 0,
    LT_VECTOR = 1,
    LT_IMAGE = 2,
    LT_GROUP = 3,
    LT_BONE = 4,
    LT_SWITCH = 5,
    LT_PARTICLE = 6,
    LT_NOTE = 7,
    LT_3D = 8,
    LT_AUDIO = 9,
    LT_PATCH = 10,
    LT_TEXT = 11,
};

/// What a masked group's mask holds before its children add to it.
enum GroupMaskMode : int { GROUP_MASK_NONE = 0, GROUP_MASK_SHOW_ALL = 1, GROUP_MASK_HIDE_ALL = 2 };

/// The part that a layer plays in its group's mask. The INVIS modes shape the mask without being seen.
enum LayerMaskingMode : int {
    MM_MASKED = 0,
    MM_NOTMASKED = 1,
    MM_ADD_MASK = 2,
    MM_SUB_MASK = 3,
    MM_ADD_MASK_INVIS = 4,
    MM_SUB_MASK_INVIS = 5,
    MM_CLEAR_ADD_MASK = 6,
    MM_CLEAR_ADD_MASK_INVIS = 7,
};

enum LayerBlendingMode : int {
    BM_NORMAL = 0,
    BM_MULTIPLY = 1,
    BM_SCREEN = 2,
    BM_OVERLAY = 3,
    BM_ADD = 4,
    BM_DIFFERENCE = 5,
    BM_HUE = 6,
    BM_SATURATION = 7,
    BM_COLOR = 8,
    BM_LUMINOSITY = 9,
};

/// A layer turns about the named axis, toward the camera's position or parallel to its picture plane.
enum FaceCameraModeCode : int {
    FC_NONE = 0,
    FC_CAMERA_X = 1,
    FC_CAMERA_Y = 2,
    FC_CAMERA_Z = 3,
    FC_CAMERA_FREE = 4,
    FC_PLANE_X = 5,
    FC_PLANE_Y = 6,
    FC_PLANE_Z = 7,
    FC_PLANE_FREE = 8,
};

/// The values of a layer's parent bone that name no bone.
constexpr int kNoParentBone = -1;
constexpr int kFlexiBoundLayer = -2;  ///< All bones move the layer as a whole, by their strengths.

/// How actions are mixed into a layer's channels. The first three key the result; the rest change cached values only.
enum PoseBlendMode : int {
    RS_POSEBM_STANDARD = 0,
    RS_POSEBM_RELATIVETODEFAULT = 1,
    RS_POSEBM_RELATIVETOCURRENT = 2,
    kSmartBonesOnPoints = 3,
    kSmartBonesOnOwnBones = 4,
    kOuterSmartBonesOnBones = 5,  ///< Those of the controlling bone layer, on a nested skeleton.
    kSmartBonesOnLayer = 6,
    kOuterSmartBonesOnLayer = 7,
    kLastUnkeyedBlendMode = 8,
};

enum VexoExportType : int {
    kExportOBJ = 1,
    kExportPOVRay = 2,
    kExportHTML5 = 3,
    kExportReserved = 6,  ///< Some layers accept it, and none writes it.
};

// Notifications. Both carry the pointer "VexoLayer", and the first "VexoDoc" too.
constexpr int NOTIFY_LAYER_RENAMED = -100994;
constexpr int NOTIFY_LAYER_LOCK_CHANGED = -100997;
