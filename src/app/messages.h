#pragma once

#include "engine/document/document_codes.h"
#include "gui/window/framework_messages.h"

// The application's message codes. Scripts and shortcut files know many of them by number, so none may change.
// A message goes to the main layer first, then to the main window, and last to the application object.

namespace Msg {

/// After a change.
enum : int {
    RefreshControls = 1000,  ///< Enabled states and tool options; the edit view also takes the focus.
    RedrawViews = 1001,
    RedrawOtherViews = 1002,  ///< All but the current edit view.
    ColorsChanged = 1003,
    FrameChanged = 1004,
    LayersChanged = 1005,   ///< The selection, or the tree of layers.
    RefreshPanels = 1006,   ///< The timeline and the other companion windows, and then RefreshControls.
    RedrawTimeline = 1007,  ///< The timeline's own, after a change of frame.
    FocusEditView = 1008,
    SelectedChannelsChanged = 1009,  ///< To the timeline.
};

/// Services of the main window and the application.
enum : int {
    AddFile = 1010,              ///< "path", as if it were dropped on the window.
    ChooseContentFolder = 1011,  ///< To the application. Without "path" it asks.
    OpenSpinner = 1012,          ///< "winTitle" and "winMessage"
    CloseSpinner = 1013,
    AddLibraryFile = 1014,  ///< As AddFile.
    EndModalWindow = 1015,  ///< To the application: "Wnd" and "result".
    AutosaveTick = 1501,
    RunDelayedScript = 1502,
};

/// Playback, and moving in time.
enum : int {
    PreviousStopPoint = 1100,
    FirstFrame = 1101,
    PreviousFrame = 1102,
    StopPlayback = 1103,
    TogglePlayback = 1104,
    NextFrame = 1105,
    LastFrame = 1106,
    NextStopPoint = 1107,
    PlaybackTick = 1108,
    GoToTypedFrame = 1109,
    BackOneSecond = 1110,
    ForwardOneSecond = 1111,
    NextCameraStopPoint = 1112,
    PreviousCameraStopPoint = 1113,
    NextObjectStopPoint = 1114,
    PreviousObjectStopPoint = 1115,
    ToggleMute = 3189,
};

/// Commands that have keys but no menu items.
enum : int {
    ResetToolPrefs = 3000,
    ResetAllToolPrefs = 3001,
    CyclePanelTools = 3002,
    CyclePanelToolsBackwards = 3003,
    NextScene = 3004,
    PreviousScene = 3005,
    ReloadToolsAndBrushes = 3006,
    RotateViewLeft = 3007,
    RotateViewRight = 3008,
    ZoomIn = 3009,
    ZoomOut = 3010,
    ToggleSecondaryWindows = 3253,
};

/// The File and Share menus. A command that needs a file asks for one unless the message has a "path".
enum : int {
    NewEmptyDocument = 3110,
    Open = MSG_OPEN_FILE,  ///< With "template", the document opens untitled.
    Close = 3112,
    Save = 3113,
    SaveAs = 3114,
    GatherMedia = 3115,
    ProjectSettings = 3116,
    ExportMovie = 3117,
    RetiredExport1 = 3118,  ///< This and the next two only answer that there is no such command.
    RetiredExport2 = 3119,
    RetiredUpload = 3192,
    ExportHTML5 = 3120,
    PreviewHTML5 = 3121,
    ExportIBooks = 3803,
    AddScene = 3134,
    DuplicateScene = 3135,
    DeleteScene = 3136,
    RenderFrame = 3137,
    NewFromTemplate = 3361,
    SaveAsTemplate = 3362,
    FirstRecentFile = 3300,
    LastRecentFile = 3309,
    ClearRecentFiles = 3325,

    Publish = 3138,
    CancelUpload = 3190,
    UploadFinished = 3191,
    YouTubeUpload = 3193,
    FacebookUpload = 3194,
    AskPublishCredentials = 4000,
    AskPublishDetails = 4001,
    ReportPublishError = 4002,
};

/// Importing. "path" is one file, or a message whose keys are the files. The first three sort them by kind.
enum : int {
    Import = 3122,
    ImportBackground = 3133,
    MakeSnapshots = 3350,

    ImportDocument = 3123,
    ImportImage = 3124,
    ImportMovie = 3125,
    ImportSVG = 3126,
    ImportIllustrator = 3127,
    ImportEPS = 3128,
    ImportTracingImage = 3129,
    ImportSound = 3130,
    ImportOBJ = 3131,
    ImportFigure = 3132,

    SnapshotDocument = 3351,
    SnapshotImage = 3352,
    SnapshotMovie = 3353,
    SnapshotSVG = 3354,
    SnapshotIllustrator = 3355,
    SnapshotEPS = 3356,
    SnapshotOBJ = 3357,
    SnapshotFigure = 3358,
};

/// The Edit menu.
enum : int {
    Undo = 3140,
    Redo = 3141,
    Cut = 3142,
    Copy = 3143,
    Paste = 3144,
    Clear = 3145,
    EditLayerSettings = 3146,  ///< As LayerSettings, for other windows and for scripts.
    SelectAll = MSG_SELECT_ALL,
};

/// The Arrange menu.
enum : int {
    BringToFront = 3150,
    MoveUp = 3151,
    MoveDown = 3152,
    SendToBack = 3153,
    Lock = 3154,
    Unlock = 3155,
    UnlockAll = 3156,
    MotionAssist = 3157,
    AlignLeft = 3158,
    AlignRight = 3159,
    AlignCenterHorizontally = 3160,
    AlignTop = 3161,
    AlignBottom = 3162,
    AlignCenterVertically = 3163,
    ShakeObject = 3164,
    SequenceVisibility = 3165,
    Scatter = 3166,
    ArrangeInGrid = 3167,
    AutoCameraAll = 3168,
    AutoCameraSelected = 3169,
    AutoCameraTargets = 3170,
    ToggleSelectionVisibility = 3173,
    ArrangeSelectionIn3D = 3174,
    AutoCameraPausePoints = 3175,
    ReverseLayerOrder = 3176,
    AddObjectStopPoint = 3220,
    AddCameraStopPoint = 3221,
    AddCameraPausePoint = 3222,
    ClearPanelAnimation = 3223,
    ClearSceneAfterFrame = 3224,
    ClearObjectAfterFrame = 3225,
    ClearCameraAfterFrame = 3226,
    SetLayerStartFrame = 3227,
};

/// The Panel and Images menus.
enum : int {
    NewPanel = 3180,
    DeletePanel = 3181,
    DuplicatePanel = 3182,
    ArrangePanelIn3D = 3183,
    FlattenPanel = 3184,
    InsertText = 3185,
    FitPanelToSelection = 3186,
    RevertImageSize = 3800,
    FitImageToPanel = 3801,
    CenterInPanel = 3802,
};

/// The View menu.
enum : int {
    DirectorView = 3200,
    CameraView = 3201,
    PanelView = 3202,
    ResetView = 3203,
    TimelineZoomIn = 3204,
    TimelineZoomOut = 3205,
    ToggleCameraFrame = 3206,
    TogglePageGuides = 3207,
    ToggleVideoSafeZones = 3208,
    ToggleThirdsGrid = 3209,
    ToggleGrid = 3210,
    GridSettings = 3211,
    ToggleModeIndicator = 3212,
};

/// The Window menu. Docking a panel that is closed opens it.
enum : int {
    DockTimeline = 3250,
    ToggleLibrary = 3251,
    ToggleAudioRecording = 3252,
    LayerSettings = 3254,
    ShowProgress = 3255,
    DockObjectStopPoint = 3256,
    DockCameraStopPoint = 3257,
    ToggleObjectStopPoint = 3258,
    ToggleCameraStopPoint = 3259,
    ToggleTimeline = 3260,
    DockLibrary = 3261,
};

/// The Help and Debug menus.
enum : int {
    QuickStart = 3270,
    Help = 3271,
    VideoTutorials = 3272,
    Community = 3273,
    WelcomeScreen = 3274,
    ContentStore = 3276,
    CheckForUpdates = 3277,
    SetContentFolder = 3278,
    OpenContentFolder = 3279,
    EditKeyBindings = 3281,
    ShowContentFolder = 3359,  ///< As OpenContentFolder, for the content library.
    OpenProjectResources = 3360,
    PrintLayer = 9000,
};

/// Scripts and tools. The ranges include both ends; a code less the first one is an index into the script manager's
/// list.
enum : int {
    FirstMenuScript = 3400,
    LastMenuScript = 3599,
    FirstTool = 3600,
    LastTool = 3798,
    CycleToolBar = 3799,  ///< To the tool bars, with "Forward".
    SplitWidthChanged = 6600,
    FirstToolOption = -10000,  ///< From the current tool's own widgets.
    LastToolOption = -9000,
    FirstNewKey = 10000,  ///< A key was added to the channel with this ID.
    LastNewKey = 10114,
};

/// To a render window.
enum : int {
    FirstSaveRender = 4850,  ///< Plus a format of QK_ImageIo; with "path".
};

}  // namespace Msg

/// The application's notifications. Others are in the two headers above, and beside the layers that post them.
enum : int {
    NOTIFY_DOCUMENT_ATTACHED = -100999,       ///< "VexoDoc", which is null when the document closes.
    NOTIFY_SELECTED_LAYER_CHANGED = -100998,  ///< "VexoDoc"
    NOTIFY_CONTROLS_REFRESHED = -100995,      ///< "IsPlaying"
    NOTIFY_TASK_STARTED = -100979,            ///< This and the next two: "identifier" and "status".
    NOTIFY_TASK_COMPLETED = -100978,
    NOTIFY_TASK_PROGRESS = -100977,  ///< Also "percent", from 0 to 1.
    NOTIFY_TEMPLATE_PREVIEW_LOADED = -100966,
};
