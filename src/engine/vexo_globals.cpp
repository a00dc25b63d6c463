/*
 * Defines the process-wide settings that the header only declares, then lists settings in one
 * table, with a preference key where a setting has one and, for some, a rule about writing it.
 * Order matters here: variables in one source file are initialised from top to bottom, and the
 * table notes whatever values it finds at that moment as the defaults. The functions at the end
 * hand out that table and answer small questions about the shared state. Of these, only the two
 * that handle the audio flag take a lock.
 */
#include "engine/vexo_globals.h"

#include <mutex>

#include "base/io/qk_secure_access.h"
#include "base/thread/main_thread.h"
#include "engine/setting.h"
#include "engine/style/m_brush.h"

namespace {

// Runs once, during static initialisation, because two fields need values other than those
// InsertTextParams gives itself. Fields not set here keep the defaults of that type.
InsertTextParams DefaultInsertText() {
    InsertTextParams params;
    params.fText = "Text";
    params.fFontName = "DejaVu Sans Bold";  // Installed with the program, so that new text shows on any machine.
    return params;
}

}  // namespace

// Must stay above kSettings, which has many entries that refer to fields of this object. As it
// stands, the default noted for fText is "Text"; were the object defined below the table, the
// entries would be made before its constructor had run.
InsertTextParams VexoGlobals::InsertText = DefaultInsertText();
std::shared_ptr<M_Shape> VexoGlobals::NewShapePropertiesWhenNULL;
QK_String VexoGlobals::KeyBindingsFileName;
// The four cursors start null. A shared pointer stores how to delete its object when it is given
// one, so these definitions compile with QK_Cursor only declared.
std::shared_ptr<QK_Cursor> VexoGlobals::Curs_crosshair;
std::shared_ptr<QK_Cursor> VexoGlobals::Curs_resize;
std::shared_ptr<QK_Cursor> VexoGlobals::Curs_hresize;
std::shared_ptr<QK_Cursor> VexoGlobals::Curs_vresize;
// The default is one of the reserved words and not a file name, so a reader of this value has to
// tell the words from paths before opening anything.
QK_String VexoGlobals::StartupFile = "Startup";
QK_String VexoGlobals::LastSavedDocument;
// While this is empty, UpdateUserSharedResourceFoldersList(nullptr) only clears the shared
// folders. Otherwise it fills the list from the "Shared Resources" folder inside this one.
QK_Path VexoGlobals::EditableFilesDir;
// The list owns its brushes. Destroying a unique_ptr needs the complete type, which is why
// m_brush.h is included here while the header only declares M_Brush.
std::vector<std::unique_ptr<M_Brush>> VexoGlobals::BrushList;
QK_Path VexoGlobals::ZelkoAppDir;
// When set, this is searched before the remembered and the shared folders, and it is also where
// the question to the user starts. When empty, the question starts in the folder of the document
// being read.
QK_Path VexoGlobals::DocumentSearchPath;
// Filled from the front, with AdditionalSearchPaths as the next slot to write. After 32 folders
// the count is 32, so the next one resets it to 0, overwrites slot 0 and leaves the count at 1.
// The search runs up to the first empty path and not up to the count, so all 32 folders are still
// searched after that wrap.
std::array<QK_Path, VexoGlobals::kMaxSearchPaths> VexoGlobals::SearchPaths;
// Each folder is added before its own sub-folders, and the search takes the first match, so a file
// in an outer folder wins over one of the same name deeper in that folder.
std::vector<QK_Path> VexoGlobals::SharedUserResourceDirs;
int VexoGlobals::PreferredFormat = 0;
QK_String VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
QK_String VexoGlobals::PreviousExportedMovie;
// Listed below with a key but as kNeverWritten, so a value it gets during a run is not saved to
// the preferences.
QK_String VexoGlobals::PackrillServer;
// This and HTMLPlayerServer are listed as kWrittenUnlessDefault. Giving either an initial value
// here would change the default the table notes, and with it which values are written.
QK_String VexoGlobals::PubPortalURL;
QK_String VexoGlobals::HTMLPlayerServer;
QK_String VexoGlobals::PubPortalUsername;
QK_String VexoGlobals::PubPortalLastUploadedTitle;
QK_String VexoGlobals::PubPortalLastUploadedSeries;
QK_String VexoGlobals::PubPortalLastUploadedDescription;
// This and the next four are listed below without a key, unlike PubPortalUsername above. Giving
// one a key would put an account detail among the preferences, which must not hold it.
QK_String VexoGlobals::YouTubeUsername;
QK_String VexoGlobals::YouTubePassword;
QK_String VexoGlobals::PackrillUsername;
QK_String VexoGlobals::PackrillPassword;
QK_String VexoGlobals::PubPortalAccessToken;
// These own their access records, so the complete QK_SecureAccess type is needed here for the
// pointers to delete them. Each record belongs to the path variable of the same name without
// "Sec", and the two have to be changed together.
std::unique_ptr<QK_SecureAccess> VexoGlobals::StartupFileSec;
std::unique_ptr<QK_SecureAccess> VexoGlobals::LastSavedDocumentSec;
std::unique_ptr<QK_SecureAccess> VexoGlobals::ZelkoAppDirSec;
std::unique_ptr<QK_SecureAccess> VexoGlobals::PreviousExportedMovieSec;
std::unique_ptr<QK_SecureAccess> VexoGlobals::EditableFilesDirSec;

namespace {

using G = VexoGlobals;

// Each entry notes its variable's default as the program starts, so the table has to follow the definitions above.
const Setting kSettings[] = {
    {G::MediaHardwareAccelerationEnabled, "MediaHardwareAccelerationEnabled"},
    {G::DefaultOpacity, "DefaultOpacity"},
    {G::DisplayCopyMediaAlert, "DisplayCopyMediaAlert"},
    {G::DocumentThumbnailSize, "DocumentThumbnailSize"},
    {G::MaxRenderCacheFiles, "MaxRenderCacheFiles"},
    {G::ConfirmRevertDocument, "ConfirmRevertDocument"},
    {G::BackCol, "VexoColBack"},
    {G::ElemCol, "VexoColObj"},
    {G::SelCol, "VexoColSel"},
    {G::InacCol, "VexoColInac"},
    {G::FillCol, "VexoColFill"},
    {G::LineCol, "VexoColLine"},
    {G::GridCol, "VexoColGrid"},
    {G::CameraShadeCol, "VexoColCameraShade"},
    {G::CameraBoundsCol, "VexoColCameraBounds"},
    {G::GuideCol, "VexoColGuide"},
    {G::CameraTargetCol, "VexoColCameraTarget"},
    {G::OutputMaskCol, "VexoColOutputMask"},
    {G::ActionCol, "VexoActionCol"},
    {G::MorphActionCol, "VexoMorphActionCol"},
    {G::SmartBoneActionCol, "VexoSmartBoneActionCol"},
    {G::LineWidth, "VexoLineWidth"},
    {G::ToolFillCol, "ToolColFill"},
    {G::ToolLineCol, "ToolColLine"},
    {G::ToolLineWidth, "ToolLineWidth"},
    {G::QualityFlags, "QualityFlags"},
    {G::AutomaticCurveHiding, "AutomaticCurveHiding"},
    {G::PreferredFormat, "PreferredFormat"},
    {G::PreferredExportFormat, "PreferredExportFormat"},
    {G::ZoomBox, "ZoomBox"},
    {G::UseMasterAnimChannel, "MasterAnimChannel"},
    {G::ScaleCompensation, "ScaleCompensation"},
    {G::GapFilling, "GapFilling"},
    {G::CurveInterpretation, "CurveInterpretation"},
    {G::ImageSamplingMode, "ImageSamplingMode"},
    {G::ConstructionCurvesOn, "ConstructionCurves"},
    {G::InsertText.fFontIndex, "InsertTextFont"},
    {G::InsertText.fText, "InsertTextText"},
    {G::InsertText.fFill, "InsertTextFill"},
    {G::InsertText.fStroke, "InsertTextStroke"},
    {G::InsertText.fOneShape, "InsertTextOneFill"},
    {G::InsertText.fJustification, "InsertText_Justification"},
    {G::InsertText.fCenterH, "InsertText_CenterH"},
    {G::InsertText.fLineCol, "InsertText_LineCol"},
    {G::InsertText.fFillCol, "InsertText_FillCol"},
    {G::InsertText.fLineWidth, "InsertText_LineWidth"},
    {G::InsertText.fLeading, "InsertText_Leading"},
    {G::InsertText.fKerning, "InsertText_Kerning"},
    {G::InsertText.fMakeLayer, "InsertText_MakeLayer"},
    {G::InsertText.fBalloonStyle, "InsertText_BalloonStyle"},
    {G::InsertText.fBalloonFill, "InsertText_BalloonFill"},
    {G::InsertText.fBalloonStroke, "InsertText_BalloonStroke"},
    {G::InsertText.fBalloonSize, "InsertText_BalloonSize"},
    {G::InsertText.fBalloonLineWidth, "InsertText_BalloonLineWidth"},
    {G::InsertText.fBalloonLineCol, "InsertText_BalloonLineCol"},
    {G::InsertText.fBalloonFillCol, "InsertText_BalloonFillCol"},
    {G::InsertText.fBalloonSizeProportional, "InsertText_BalloonSizeProportional"},
    {G::InsertText.fBalloonPoses, "InsertText_BalloonPoses"},
    {G::InsertText.fTextSize, "InsertText_TextSize"},
    {G::InsertText.fBalloonFlipV, "InsertText_BalloonFlipV"},
    {G::InsertText.fBalloonFlipH, "InsertText_BalloonFlipH"},
    {G::InsertText.fInheritedStyleName, "InsertText_InheritedStyleName"},
    {G::InsertText.fInheritedStyleName2, "InsertText_InheritedStyleName2"},
    {G::UseSMPTE, "SMPTE"},
    {G::UseDegreesInTimeline, "DegreesInTimeline"},
    {G::AutoLockKeys, "AutoLockKeys"},
    {G::AutoNaming, "AutoNaming"},
    {G::InlineLayerNaming, "InlineLayerNaming"},
    {G::MarkZero, "MarkZero"},
    {G::DisableDrawingToolsNonZero, "DisableDrawingToolsNonZero"},
    {G::DisableAudioFeedback, "DisableAudioFeedback"},
    {G::DefaultInterp, "DefaultInterp"},
    {G::AutoSave, "AutoSave"},
    {G::AutoScaleVectorImport, "AutoScaleVectorImport"},
    {G::AutoCenterNewLayers, "AutoCenterNewLayers"},
    {G::AdvancedStyleWnd, "AdvancedStyle"},
    {G::WelcomeScreen, "WelcomeScreen"},
    {G::AskToCopyAppFiles, "AskToCopyAppFiles"},
    {G::ShowDocumentTabs, "ShowDocumentTabs"},
    {G::ShowPlayContolsAndViewSettings, "ShowPlayContolsAndViewSettings"},
    {G::PlixSplitWidth, "PlixSplitWidth"},
    {G::PageGuidesOn, "PageGuidesOn"},
    {G::CameraBoundsOn, "CameraBoundsOn"},
    {G::ProjWidth, "ProjWidth"},
    {G::ProjHeight, "ProjHeight"},
    {G::ProjFPS, "ProjFPS"},
    {G::ProjStart, "ProjStart"},
    {G::ProjEnd, "ProjEnd"},
    {G::ProjBackCol, "ProjBackCol"},
    {G::ProjDofEnabled, "ProjDofEnabled"},
    {G::ProjDofDistance, "ProjDofDistance"},
    {G::ProjDofRange, "ProjDofRange"},
    {G::ProjDofBlur, "ProjDofBlur"},
    {G::ProjEnable3D, "ProjEnable3D"},
    {G::ProjDepthSort, "ProjDepthSort"},
    {G::ProjDistanceSort, "ProjDistanceSort"},
    {G::ProjNoise, "ProjNoise"},
    {G::ProjRenderStyleFill, "ProjRenderStyleFill"},
    {G::ProjRenderStyleLine, "ProjRenderStyleLine"},
    {G::ProjRenderStyleLayer, "ProjRenderStyleLayer"},
    {G::CharWizLineWidth, "CharWizLineWidth"},
    {G::TopStatusBar, "TopStatusBar"},
    {G::BeginnerMode, "BeginnerMode"},
    {G::KeyframeSynchronization, "KeyframeSynchronization"},
    {G::EditMultipleKeys, "EditMultipleKeys"},
    {G::YouTubePrivateUploads, "YouTubePrivateUploads"},
    {G::DisableAllOpenGL, "DisableAllOpenGL"},
    {G::OpenGLEnabled, "OpenGLEnabled"},
    {G::AllowMultitouch, "AllowMultitouch"},
    {G::SelectedShapeCheckerboard, "SelectedShapeCheckerboard"},
    {G::ExportID, "ExportID"},
    {G::DefaultFloaterDuration, "DefaultFloaterDuration"},
    {G::KeyBindingsFileName, "KeyBindingsFileName"},
    {G::PubPortalUsername, "PubPortalUsername"},
    {G::PubPortalLastUploadedTitle, "PubPortalLastUploadedTitle"},
    {G::PubPortalLastUploadedSeries, "PubPortalLastUploadedSeries"},
    {G::PubPortalLastUploadedDescription, "PubPortalLastUploadedDescription"},
    {G::AutoUpdateToolList, "AutoUpdateToolList"},
    {G::PackrillServer, "PackrillServer", Setting::kNeverWritten},
    {G::PubPortalURL, "publishingPortalURL", Setting::kWrittenUnlessDefault},
    {G::HTMLPlayerServer, "playerServer", Setting::kWrittenUnlessDefault},
    {G::SupportServer, "supportServer", Setting::kWrittenUnlessDefault},
    {G::FacebookUploadServer, "facebookUploadServer", Setting::kWrittenUnlessDefault},
    {G::FacebookSite, "facebookSite", Setting::kWrittenUnlessDefault},
    {G::YouTubeSignIn, "youTubeSignIn", Setting::kWrittenUnlessDefault},
    {G::YouTubeToken, "youTubeToken", Setting::kWrittenUnlessDefault},
    {G::YouTubeRevoke, "youTubeRevoke", Setting::kWrittenUnlessDefault},
    {G::YouTubeUploadServer, "youTubeUploadServer", Setting::kWrittenUnlessDefault},
    {G::YouTubeSite, "youTubeSite", Setting::kWrittenUnlessDefault},
    {G::YouTubeScope, "youTubeScope", Setting::kWrittenUnlessDefault},
    {G::YouTubeClientID, "youTubeClientID", Setting::kWrittenUnlessDefault},
    {G::YouTubeClientSecret, "youTubeClientSecret", Setting::kWrittenUnlessDefault},
    {G::FacebookUUID, "FacebookUUID", Setting::kWrittenUnlessDefault},
    {G::ExtraCertificates, "extraCertificates", Setting::kWrittenUnlessDefault},
    {G::EnableDebugMenu, "EnableDebugMenu", Setting::kWrittenUnlessDefault},

    // These last for one run only, or are stored in ways of their own.
    {G::OnionSkinColor},
    {G::PlixViewMode},
    {G::Near3DClip},
    {G::Far3DClip},
    {G::OnionSkinOpacity},
    {G::CurToolHidesCurves},
    {G::NTSCSafe},
    {G::ThirdsGrid},
    {G::ShowViewModeIndicator},
    {G::HideOffscreen},
    {G::HideControlledBones},
    {G::FBXPreviewMode},
    {G::HighlightSelectedShapes},
    {G::GridOn},
    {G::GridSnapping},
    {G::GridSize},
    {G::GridStyle},
    {G::OpenGLDrawingFailed},
    {G::DefaultInterval},
    {G::FrameSkipping},
    {G::EnableBoneDynamics},
    {G::PlayStart},
    {G::PlayEnd},
    {G::MuteSoundtrack},
    {G::RescaleSoundtrack},
    {G::AudioChanged},
    {G::StartupFile},
    {G::LastSavedDocument},
    {G::EditableFilesDir},
    {G::UseZelkoLibrary},
    {G::ZelkoBigBangWarning},
    {G::ZelkoAppDir},
    {G::AllowMissingMediaAlerts},
    {G::AdditionalSearchPaths},
    {G::DocumentSearchPath},
    {G::PreviousExportedMovie},
    {G::YouTubeUsername},
    {G::YouTubePassword},
    {G::PackrillUsername},
    {G::PackrillPassword},
    {G::PubPortalAccessToken},
    {G::InsertText.fSpareFlag},
};

}  // namespace

// The view refers to the table itself, which lasts as long as the program. Call this only once
// static initialisation is over: an initialiser in another source file might run before the table
// has been filled.
std::span<const Setting> EngineSettings() {
    return kSettings;
}

// A record can exist and still hold no access information, so a non-null pointer is not enough.
// The null test comes first because most of the time there may be no record to ask.
bool VexoGlobals::EditableFilesDirSecIsValid() {
    return EditableFilesDirSec && !EditableFilesDirSec->SerializedSecurityInfo().IsEmpty();
}

// The order of the tests matters. The null test keeps a null `doc` from matching a null
// CurrentDocument, which would give true with no document open. The thread test comes before the
// comparison, so that other threads return false without ever reading CurrentDocument.
bool VexoGlobals::IsEditedDocument(const VexoDoc* doc) {
    return doc && QK_IsMainThread() && doc == CurrentDocument;
}

namespace {
// Guards AudioChanged only for code that goes through the two functions below; reading or setting
// the public variable directly bypasses it. A std::mutex is initialised at compile time, so it is
// ready even for calls made during static initialisation.
std::mutex gAudioChangedLock;
}  // namespace

// Several calls before the next TakeAudioChange count as one change, since only a flag is kept.
void VexoGlobals::NoteAudioChange() {
    const std::lock_guard lock(gAudioChangedLock);
    AudioChanged = true;
}

// The flag starts out true, so the first call returns true even if nothing was noted. A second
// call returns false unless NoteAudioChange ran in between.
bool VexoGlobals::TakeAudioChange() {
    const std::lock_guard lock(gAudioChangedLock);
    // Reading and clearing happen under one lock. If they were separate steps, a change noted by a
    // render worker between them would be cleared without being reported.
    return std::exchange(AudioChanged, false);
}
