// Starting, loading, saving and freeing the engine's settings.

#include <algorithm>

#include "base/io/qk_secure_access.h"
#include "base/message/qk_message.h"
#include "engine/engine_host.h"
#include "engine/setting.h"
#include "engine/vexo_globals.h"
#include "media/image/qk_image_io.h"

namespace {

using G = VexoGlobals;

constexpr int kObsoleteQualityBit = 1;
constexpr int kQualityAlwaysOff = kObsoleteQualityBit | LDQ_GRAY_UNSELECTED;
constexpr int kQualityAlwaysOn = LDQ_WIREFRAME | LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES | LDQ_BRUSHES;
constexpr int kLargestExportID = 100000;
constexpr const char* kDisableCursorsKey = "DisableCursors";
/// Written since the drawing tools keep a fill of their own; older files lack it.
constexpr const char* kToolFillKey = "ToolColFill";
constexpr rgb_color kPanelFill = {192, 192, 192, 255};
constexpr rgb_color kPanelLine = {0, 0, 0, 255};
constexpr float kPanelLineWidth = 1.0f / 90;
// The frame sizes (pixels) and rates (frames a second) that the project settings let a user save as the defaults.
constexpr int kSmallestFrameSide = 8;
constexpr int kLargestFrameSide = 9000;
constexpr float kSlowestFrameRate = 1;
constexpr float kFastestFrameRate = 120;

/// Before the drawing tools had a fill, line and width of their own, they changed the panels' defaults, so what an
/// older file holds there is what the tools left: it becomes theirs, and new panels get their own defaults back.
void SeparateToolStyle(const QK_Message& prefs) {
    if (prefs.HasKey(kToolFillKey) || !prefs.HasKey("VexoColFill"))
        return;
    if (G::FillCol != kPanelFill)
        G::ToolFillCol = G::FillCol;
    G::ToolLineCol = G::LineCol;
    G::ToolLineWidth = G::LineWidth;
    G::FillCol = kPanelFill;
    G::LineCol = kPanelLine;
    G::LineWidth = kPanelLineWidth;
}

constexpr QK_Point kCursorHotSpot = {7, 7};
constexpr struct {
    std::shared_ptr<QK_Cursor>& cursor;
    const char* image;
} kCursors[] = {
    {G::Curs_crosshair, "curs_crosshair"},
    {G::Curs_resize, "curs_resize"},
    {G::Curs_hresize, "curs_hresize"},
    {G::Curs_vresize, "curs_vresize"},
};

/// A remembered path, and its access record.
struct SecurePath {
    QK_String& path;
    std::unique_ptr<QK_SecureAccess>& access;
    const char* key;
    bool readOnly;

    /// The start-up file may be a word that names a policy.
    bool IsPolicyWord() const {
        constexpr const char* kWords[] = {"Startup", "LastSaved", "NoDocument", "Demo"};
        return &path == &G::StartupFile && std::find(std::begin(kWords), std::end(kWords), path) != std::end(kWords);
    }

    void Load(const QK_Message& prefs) const {
        QK_Path stored;
        QK_SecureAccess* record = nullptr;
        if (!prefs.GetSecurePath(key, stored, nullptr, readOnly, &record))
            return;
        path = stored;
        access.reset(record);
        if (access && !IsPolicyWord())
            access->AddUser();
    }

    void Save(QK_Message& prefs) const {
        if (IsPolicyWord()) {
            prefs.Set(key, path);
            prefs.Set(QK_String(key) + "_sec", "");
            return;
        }
        QK_SecureAccess* record = nullptr;
        prefs.SetSecurePath(key, path, nullptr, readOnly, &record);
        access.reset(record);
    }
};

constexpr SecurePath kSecurePaths[] = {
    {G::StartupFile, G::StartupFileSec, "StartupFile", true},
    {G::LastSavedDocument, G::LastSavedDocumentSec, "LastSavedDocument", false},
    {G::ZelkoAppDir, G::ZelkoAppDirSec, "ZelkoAppDir", false},
    {G::PreviousExportedMovie, G::PreviousExportedMovieSec, "PreviousExportedMovie", true},
    {G::EditableFilesDir, G::EditableFilesDirSec, "EditableFilesDir", false},
};

/// A value that lives in the secret store. Old preferences held it under `legacyKey`.
struct Credential {
    QK_String& value;
    const char* name;
    const char* legacyKey;
    bool legacyScrambled;
    /// What the store is known to hold. Only changes are written, so a store that could not be read is not wiped.
    QK_String stored = {};

    void Load(QK_Message& prefs) {
        if (EngineHost::Current().ReadCredential(name, stored))
            value = stored;
        if (!prefs.Get(legacyKey, &value))
            return;
        if (legacyScrambled)
            value.UnobfuscateStr();
        Save();
        prefs.Remove(legacyKey);
    }

    void Save() {
        if (value != stored && EngineHost::Current().WriteCredential(name, value))
            stored = value;
    }
};

Credential gCredentials[] = {
    {G::YouTubeUsername, "YouTubeUsername", "YTU", true},
    {G::YouTubePassword, "YouTubePassword", "YTP", true},
    {G::PackrillUsername, "PackrillUsername", "PKU", true},
    {G::PackrillPassword, "PackrillPassword", "PKP", true},
    {G::PubPortalAccessToken, "PubPortalAccessToken", "PubPortalAccessToken", false},
};

}  // namespace

void VexoGlobals::InitializeGlobals() {
    FreeGlobals();
    std::ranges::for_each(EngineSettings(), &Setting::Reset);
    for (Credential& credential : gCredentials)
        credential.stored = "";
    PreferredFormat = QK_ImageIo::Format_JPEG;
    CurrentDocument = nullptr;
    SearchPaths = {};
    for (const auto& [cursor, image] : kCursors)
        cursor = EngineHost::Current().MakeCursor(image, kCursorHotSpot);
}

void VexoGlobals::LoadGlobals(QK_Message* prefs) {
    const int width = ProjWidth;
    const int height = ProjHeight;
    const float rate = ProjFPS;
    for (const Setting& setting : EngineSettings())
        setting.Load(*prefs);
    // A frame size or rate that the project settings could not have saved (a hand-edited entry, or one too long for
    // its number, which keeps its low bits) leaves the value before it: a new document gets no frame of -1 pixels, nor
    // panels as long as a frame rate of 1e30 frames would make them, which no whole number holds.
    const auto outside = [](int side) { return side < kSmallestFrameSide || side > kLargestFrameSide; };
    if (outside(ProjWidth) || outside(ProjHeight)) {
        ProjWidth = width;
        ProjHeight = height;
    }
    if (!(ProjFPS >= kSlowestFrameRate && ProjFPS <= kFastestFrameRate))
        ProjFPS = rate;
    SeparateToolStyle(*prefs);
    for (const SecurePath& path : kSecurePaths)
        path.Load(*prefs);
    for (Credential& credential : gCredentials)
        credential.Load(*prefs);
    if (bool disabled = false; prefs->Get(kDisableCursorsKey, &disabled))
        EngineHost::Current().SetCursorsDisabled(disabled);

    QualityFlags = (QualityFlags & ~kQualityAlwaysOff) | kQualityAlwaysOn;
    GapFilling = false;
    DisableAllOpenGL = false;
    if (ExportID > kLargestExportID)
        ExportID = 0;
    if (!QK_Path(PreviousExportedMovie).IsReadableFilePath()) {
        PreviousExportedMovie = "";
        PreviousExportedMovieSec.reset();
    }
    NewShapeProperties = nullptr;
    NewShapePropertiesWhenNULL.reset();
}

void VexoGlobals::SaveGlobals(QK_Message* prefs) {
    prefs->Set("UseZelkoLibrary", true);
    for (const Setting& setting : EngineSettings())
        setting.Save(*prefs);
    for (const SecurePath& path : kSecurePaths)
        path.Save(*prefs);
    std::ranges::for_each(gCredentials, &Credential::Save);
    prefs->Set(kDisableCursorsKey, EngineHost::Current().CursorsDisabled());
}

void VexoGlobals::FreeGlobals() {
    for (const auto& entry : kCursors)
        entry.cursor.reset();
    for (const SecurePath& path : kSecurePaths)
        path.access.reset();
    NewShapeProperties = nullptr;
    NewShapePropertiesWhenNULL.reset();
    SharedUserResourceDirs.clear();
}
