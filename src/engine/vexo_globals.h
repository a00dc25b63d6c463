#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/io/qk_path.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "engine/insert_text_params.h"

class M_Brush;
class M_Shape;
class QK_Cursor;
class QK_Message;
class QK_SecureAccess;
class VexoDoc;

/// The bits of VexoGlobals::QualityFlags: what the edit view draws.
enum LayerDrawQuality : int {
    LDQ_WIREFRAME = 1 << 1,
    LDQ_FILLS = 1 << 2,
    LDQ_OUTLINES = 1 << 3,
    LDQ_IMAGES = 1 << 4,
    LDQ_IMAGES_HQ = 1 << 5,
    LDQ_MASKING = 1 << 6,
    LDQ_TRANSPARENCY = 1 << 7,
    LDQ_ANTIALIASING = 1 << 8,
    LDQ_BRUSHES = 1 << 9,
    LDQ_SHAPE_EFFECTS = 1 << 10,
    LDQ_LABELS = 1 << 11,
    LDQ_GRAY_UNSELECTED = 1 << 12,
};

/// What the edit view shows: the whole page, what the camera sees, or one panel on its own.
enum PlixViewModeID : int { PLIX_VIEW_DIRECTOR = 1, PLIX_VIEW_CAMERA = 2, PLIX_VIEW_PANEL = 3 };

/// The engine's process-wide settings and shared state.
///
/// The interface thread writes them and any thread reads them, without a lock. They hold their defaults from the
/// start; vexo_globals.cpp lists them with their preference keys.
class VexoGlobals {
public:
    /// Sets everything back to its default and makes the cursors.
    static void InitializeGlobals();
    /// A missing key keeps the present value. Accounts come from the desktop's secret store, and any that old
    /// preferences still hold are moved there.
    static void LoadGlobals(QK_Message* prefs);
    static void SaveGlobals(QK_Message* prefs);
    static void FreeGlobals();
    /// Whether `doc` is the main window's document. Only the main thread can answer yes: other threads render copies,
    /// and do not read CurrentDocument, which closing a document sets at any time.
    static bool IsEditedDocument(const VexoDoc* doc);

    /// If no file is at `path`, looks for one of that name, perhaps by asking the user, and updates `path`.
    /// `documentPath`, which may be null, is the document being read.
    static void LocateMissingMedia(QK_Path& path, const char* documentPath);
    /// Adds the sub-folders of `folder` to SharedUserResourceDirs; null starts afresh from the user's own folder.
    static void UpdateUserSharedResourceFoldersList(const QK_Path* folder);
    static bool EditableFilesDirSecIsValid();

    /// Between the blur unit of documents up to version 37 and the present one. They are not exact inverses.
    static float ConvertOldBlurToNew(float blur);
    static float ConvertNewBlurToOld(float blur);

    // Colours of the edit view.
    static inline rgb_color BackCol = {241, 242, 228, 255};
    static inline rgb_color ElemCol = {51, 102, 102, 255};  ///< Points, curves and bones.
    static inline rgb_color SelCol = {101, 187, 253, 255};
    static inline rgb_color InacCol = {203, 152, 152, 255};  ///< The elements of other layers.
    static inline rgb_color GridCol = {72, 86, 98, 255};
    static inline rgb_color CameraShadeCol = {107, 45, 45, 255};
    static inline rgb_color CameraBoundsCol = {137, 31, 31, 255};
    static inline rgb_color GuideCol = {200, 200, 200, 255};
    static inline rgb_color CameraTargetCol = {128, 255, 128, 255};
    static inline rgb_color OutputMaskCol = {0, 0, 0, 128};
    static inline rgb_color ActionCol = {207, 169, 169, 255};
    static inline rgb_color MorphActionCol = {180, 200, 166, 255};
    static inline rgb_color SmartBoneActionCol = {160, 180, 210, 255};
    static inline rgb_color OnionSkinColor = {0, 0, 0, 255};

    // What the edit view draws.
    static inline int QualityFlags = LDQ_WIREFRAME | LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES_HQ | LDQ_MASKING |
                                     LDQ_BRUSHES | LDQ_SHAPE_EFFECTS | LDQ_LABELS;
    static inline int PlixViewMode = PLIX_VIEW_DIRECTOR;
    static inline float Near3DClip = 0.1f;
    static inline float Far3DClip = 5.0f;
    static inline float OnionSkinOpacity = 1.0f;
    static inline bool AutomaticCurveHiding = true;
    static inline bool CurToolHidesCurves = false;
    static inline bool NTSCSafe = false;
    static inline bool ThirdsGrid = false;
    static inline bool ShowViewModeIndicator = true;
    static inline bool HideOffscreen = false;
    static inline bool HideControlledBones = false;
    static inline bool MarkZero = false;
    static inline bool PageGuidesOn = false;
    static inline bool CameraBoundsOn = true;
    static inline bool FBXPreviewMode = false;
    static inline bool HighlightSelectedShapes = true;
    static inline bool SelectedShapeCheckerboard = true;
    static inline bool GridOn = false;
    static inline bool GridSnapping = true;
    static inline int GridSize = 50;  ///< Pixels.
    static inline int GridStyle = 0;  ///< A QK_gridStyle.
    static inline bool DisableAllOpenGL = false;
    static inline bool OpenGLEnabled = true;
    static inline bool OpenGLDrawingFailed = false;

    // What new styles, shapes, layers and keys start with.
    static inline rgb_color FillCol = {192, 192, 192, 255};
    static inline rgb_color LineCol = {0, 0, 0, 255};
    static inline float LineWidth = 1.0f / 90;  ///< Document units.
    // The drawing tools' own fill, line and width, which their options show and change when no template shape is
    // set. They are apart from the three above, which new panels take, so that drawing never recolours panels.
    // The first fill is a blue that stands out on the grey of a new panel.
    static inline rgb_color ToolFillCol = {70, 130, 200, 255};
    static inline rgb_color ToolLineCol = {0, 0, 0, 255};
    static inline float ToolLineWidth = 1.0f / 90;  ///< Document units.
    static inline float DefaultOpacity = 0.1f;
    static inline bool ScaleCompensation = true;
    static inline bool GapFilling = false;
    static inline int CurveInterpretation = 1;  ///< CURVE_INTERP_V7.
    static inline int ImageSamplingMode = 1;    ///< SM_BILINEAR.
    static inline bool ConstructionCurvesOn = false;
    static inline bool AutoNaming = false;
    static inline bool AutoScaleVectorImport = true;
    static inline bool AutoCenterNewLayers = true;
    static inline int DefaultInterp = 1;  ///< INTERP_SMOOTH.
    static inline int DefaultInterval = 1;
    static inline int DefaultFloaterDuration = 0;
    static inline float CharWizLineWidth = 1.0f;
    static InsertTextParams InsertText;
    /// The shape whose style new shapes copy. Not owned: it lives in a mesh, or is the stand-in below.
    static inline M_Shape* NewShapeProperties = nullptr;
    /// Takes over the style of NewShapeProperties when that shape is deleted.
    static std::shared_ptr<M_Shape> NewShapePropertiesWhenNULL;

    // What new projects start with.
    static inline int ProjWidth = 1280;
    static inline int ProjHeight = 720;
    static inline float ProjFPS = 30.0f;
    static inline int ProjStart = 1;
    static inline int ProjEnd = 240;
    static inline rgb_color ProjBackCol = {122, 119, 112, 255};
    static inline bool ProjDofEnabled = false;
    static inline float ProjDofDistance = 2.0f;
    static inline float ProjDofRange = 1.0f;
    static inline float ProjDofBlur = 0.024691358f;
    static inline bool ProjEnable3D = true;
    static inline bool ProjDepthSort = false;
    static inline bool ProjDistanceSort = false;
    static inline int ProjNoise = 0;
    static inline int ProjRenderStyleFill = 0;
    static inline int ProjRenderStyleLine = 0;
    static inline int ProjRenderStyleLayer = 0;

    // Editing and the timeline.
    static inline bool ZoomBox = false;
    static inline bool UseMasterAnimChannel = false;
    static inline bool UseSMPTE = false;
    static inline bool UseDegreesInTimeline = false;
    static inline bool AutoLockKeys = true;
    static inline bool InlineLayerNaming = true;
    static inline bool DisableDrawingToolsNonZero = true;
    static inline bool DisableAudioFeedback = false;
    static inline bool KeyframeSynchronization = true;
    static inline bool EditMultipleKeys = false;
    static inline bool AllowMultitouch = true;

    // Playback.
    static inline bool FrameSkipping = true;
    static inline bool EnableBoneDynamics = true;
    static inline int PlayStart = -1;
    static inline int PlayEnd = -1;
    static inline bool MuteSoundtrack = false;
    static inline bool RescaleSoundtrack = false;
    static inline bool AudioChanged = true;  ///< Since the HTML5 export last wrote the soundtrack.
    /// Sets AudioChanged. Documents load on render workers too, so it is set and taken under a lock.
    static void NoteAudioChange();
    /// AudioChanged, which is then cleared.
    static bool TakeAudioChange();

    // The application's windows.
    static inline bool AdvancedStyleWnd = false;
    static inline bool WelcomeScreen = true;
    static inline bool ShowDocumentTabs = true;
    static inline bool ShowPlayContolsAndViewSettings = true;  // Scripts and preferences know it by this spelling.
    static inline bool TopStatusBar = true;
    static inline bool BeginnerMode = false;
    static inline bool EnableDebugMenu = false;
    static inline bool AutoUpdateToolList = false;
    static inline float PlixSplitWidth = 32.0f;
    static QK_String KeyBindingsFileName;
    /// Made by EngineHost. Shared pointers, because the engine cannot see how to delete a cursor.
    static std::shared_ptr<QK_Cursor> Curs_crosshair;
    static std::shared_ptr<QK_Cursor> Curs_resize;
    static std::shared_ptr<QK_Cursor> Curs_hresize;
    static std::shared_ptr<QK_Cursor> Curs_vresize;

    // Documents and files.
    static inline VexoDoc* CurrentDocument = nullptr;  ///< The main window's.
    static inline bool AutoSave = true;
    static inline bool ConfirmRevertDocument = true;
    static inline bool DisplayCopyMediaAlert = true;
    static inline bool AskToCopyAppFiles = true;
    static inline bool MediaHardwareAccelerationEnabled = true;
    static inline int DocumentThumbnailSize = 512;  ///< Pixels a side; 0 for no thumbnail.
    static inline int MaxRenderCacheFiles = 100;
    static QK_String StartupFile;  ///< A path, or "Startup", "LastSaved", "NoDocument" or "Demo".
    static QK_String LastSavedDocument;
    static QK_Path EditableFilesDir;
    static std::vector<std::unique_ptr<M_Brush>> BrushList;

    // 3D figures.
    static inline bool UseZelkoLibrary = true;
    static inline bool ZelkoBigBangWarning = false;  ///< The user has been told that the component failed to start.
    /// The folder of 3D figures; empty for the one that comes with the program, the host's support folder "Figures".
    static QK_Path ZelkoAppDir;

    // Where LocateMissingMedia looks.
    static constexpr int kMaxSearchPaths = 32;
    static inline bool AllowMissingMediaAlerts = false;  ///< Only while the user opens a document.
    static inline int AdditionalSearchPaths = 0;         ///< How many of SearchPaths are in use.
    static QK_Path DocumentSearchPath;
    static std::array<QK_Path, kMaxSearchPaths> SearchPaths;  ///< Folders in which the user found missing files.
    static std::vector<QK_Path> SharedUserResourceDirs;

    // Export and publishing.
    static int PreferredFormat;  ///< An image format of QK_ImageIo.
    static inline int ExportID = 0;
    static inline bool YouTubePrivateUploads = false;
    static QK_String PreferredExportFormat;
    static QK_String PreviousExportedMovie;
    static QK_String PackrillServer;
    static QK_String PubPortalURL;
    /// The host that serves the web player to HTML5 exports. Empty: each export carries its own copy.
    static QK_String HTMLPlayerServer;
    // The outside services of publishing, uploads and updates. Each ships empty, and a command whose service has no
    // address shows its error and sends nothing.
    static inline QK_String SupportServer;  ///< The maker's host with the redirect service and the update feed.
    static inline QK_String FacebookUploadServer;
    static inline QK_String FacebookSite;
    static inline QK_String YouTubeSignIn;
    static inline QK_String YouTubeToken;
    static inline QK_String YouTubeRevoke;
    static inline QK_String YouTubeUploadServer;
    static inline QK_String YouTubeSite;
    static inline QK_String YouTubeScope;
    static inline QK_String YouTubeClientID;      ///< The installation's registration with the service.
    static inline QK_String YouTubeClientSecret;  ///< Of the same registration; it is no user's secret.
    static inline QK_String FacebookUUID;         ///< Made once, when the first Facebook upload needs it.
    /// A file of certificate authorities trusted besides the system's, for every outside request.
    static inline QK_String ExtraCertificates;
    static QK_String PubPortalUsername;
    static QK_String PubPortalLastUploadedTitle;
    static QK_String PubPortalLastUploadedSeries;
    static QK_String PubPortalLastUploadedDescription;

    // Kept in the desktop's secret store, never in the preferences.
    static QK_String YouTubeUsername;
    static QK_String YouTubePassword;
    static QK_String PackrillUsername;
    static QK_String PackrillPassword;
    static QK_String PubPortalAccessToken;

    // The sandbox access records of the remembered paths; null where files are reached directly.
    static std::unique_ptr<QK_SecureAccess> StartupFileSec;
    static std::unique_ptr<QK_SecureAccess> LastSavedDocumentSec;
    static std::unique_ptr<QK_SecureAccess> ZelkoAppDirSec;
    static std::unique_ptr<QK_SecureAccess> PreviousExportedMovieSec;
    static std::unique_ptr<QK_SecureAccess> EditableFilesDirSec;
};
