/*
 * Builds the Options page, shows the settings on it and writes them back. The constructor creates
 * the check boxes and two menus; Load fills them from VexoGlobals and the application's preference
 * message, and Store reads the controls back. The check boxes run through fSwitches, a table of
 * read and write functions, so neither method has code per check box. The start-up file and the
 * Zelko folder take two rounds through Handle: a message without a path opens a dialog, and the
 * same message with a path brings the choice.
 */
#include "app/dialogs/prefs/prefs_options_tab.h"

#include <utility>

#include "app/app_info.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

// Message numbers of the menu items and the button. kOtherFile and kLocateFigureApp are also
// handed to the file and folder dialogs, so one case in Handle serves both the click and the
// answer.
enum : int {
    kNewFromTemplate = 4201,
    kDemo = 4202,
    kEmptyProject = 4203,
    kOtherFile = 4204,
    kLastSaved = 4205,
    kLocateFigureApp = 4215,
    kNoThumbnails = 4270,  ///< The sizes follow in their order.
};

// The position of a size is its menu item's offset from kNoThumbnails, so this order and that of
// the items in the constructor must agree: 256 is at index 2, message 4272.
constexpr int kThumbnailSizes[] = {0, 128, 256, 512, 1024};
constexpr int kFallbackThumbnailSize = 512;
constexpr int kMenuWidth = 200;
constexpr int kLocationWidth = 400;

/// What the start-up menu's items store; the other file stores its own path.
constexpr std::pair<int, const char*> kStartupFiles[] = {
    {kNewFromTemplate, "Startup"}, {kDemo, "Demo"}, {kEmptyProject, ""}, {kLastSaved, "LastSaved"}};

// The keys that the preference message holds for itself.
constexpr const char* kOpenNewGathersKey = "OpenNewGathers";
constexpr const char* kNoTouchKey = "DisableMultiTouchSupport";

// Dereferences the application and its preferences unchecked, so both must exist before a switch
// is read or written.
QK_Message& Prefs() {
    return *QK_App::gApp->Prefs();
}

}  // namespace

// Only creates the controls; their values come with Load. The page's rows appear in the order of
// these calls.
PrefsOptionsTab::PrefsOptionsTab(QK_Dialog& dialog) : PrefsTab(dialog) {
    LayOutSwitches();
    fThumbnailMenu =
        AddMenu("/Dialogs/Preferences/DocumentPreviewThumbnailSize=Document preview thumbnail size:", "Thumbnail",
                {{kNoThumbnails, "/Dialogs/Preferences/ThumbnailSizeMenu/NoThumbnails=No Thumbnails"},
                 {kNoThumbnails + 1, "/Dialogs/Preferences/ThumbnailSizeMenu/128x128=128x128 max"},
                 {kNoThumbnails + 2, "/Dialogs/Preferences/ThumbnailSizeMenu/256x256=256x256 max"},
                 {kNoThumbnails + 3, "/Dialogs/Preferences/ThumbnailSizeMenu/512x512=512x512 max"},
                 {kNoThumbnails + 4, "/Dialogs/Preferences/ThumbnailSizeMenu/1024x1024=1024x1024 max"}});
    fStartupMenu =
        AddMenu("/Dialogs/Preferences/StartupFile=Startup file:", "Startup",
                {{kNewFromTemplate, "/Dialogs/Preferences/StartupFileMenu/NewFromTemplate=New From Template"},
                 {kDemo, "/Dialogs/Preferences/StartupFileMenu/Default Demo=Default Demo Project"},
                 {kEmptyProject, "/Dialogs/Preferences/StartupFileMenu/EmptyProject=Empty Project"},
                 {kLastSaved, "/Dialogs/Preferences/StartupFileMenu/LastProject=Last Saved Project"},
                 {kOtherFile, "/Dialogs/Preferences/StartupFileMenu/OtherFile=Other File..."}});
    fPage->PushH(ALIGN_CENTER);
    fPage->AddChildWithOptions(
        new QK_Button(AppString("/Dialogs/Preferences/ZelkoLocation=Zelko Location:"), kLocateFigureApp), ALIGN_CENTER);
    // More than a display: Store takes the folder from this text, so a newly chosen folder lives
    // only here until then.
    fZelkoLocation = new QK_DynamicText("", kLocationWidth);
    fPage->AddChildWithOptions(fZelkoLocation, ALIGN_CENTER);
    fPage->Pop();
}

void PrefsOptionsTab::LayOutSwitches() {
    using G = VexoGlobals;
    // Plain function pointers suffice because the lambdas below capture nothing, and they can be
    // copied into fSwitches after this local table is gone.
    struct Entry {
        const char* fLabel;
        bool (*fRead)();
        void (*fWrite)(bool);
    };
    // Empty entries pad the shorter column and have a null label. Two switches don't map to a
    // plain bool. Nearest neighbor sampling is mode 0, so any other mode shows as off and is
    // stored as 1. OpenNewGathers reads -1 when it has no value, which shows as off like 0; Store
    // then writes 0 or 1, so the unset state ends there.
    const Entry columns[2][6] = {
        {{"/Dialogs/Preferences/EnableGPUAcceleratedDrawing=Enable GPU accelerated drawing",
          [] { return G::OpenGLEnabled; }, [](bool on) { G::OpenGLEnabled = on; }},
         {"/Dialogs/Preferences/EnableMediaHardwareAcceleration=Enable export/import hardware acceleration",
          [] { return G::MediaHardwareAccelerationEnabled; },
          [](bool on) { G::MediaHardwareAccelerationEnabled = on; }},
         {"/Dialogs/Preferences/BoxZoom=Zoom with drag box", [] { return G::ZoomBox; },
          [](bool on) { G::ZoomBox = on; }},
         {"/Dialogs/Preferences/AutoScaleImportedVectors=Auto-scale imported vectors",
          [] { return G::AutoScaleVectorImport; }, [](bool on) { G::AutoScaleVectorImport = on; }},
         {},
         {}},
        {{"/Dialogs/Preferences/SMPTE=Use SMPTE timecode", [] { return G::UseSMPTE; },
          [](bool on) { G::UseSMPTE = on; }},
         {"/Dialogs/Preferences/NearestNeighborSampling=Nearest neighbor sampling for new image layers",
          [] { return G::ImageSamplingMode == 0; }, [](bool on) { G::ImageSamplingMode = on ? 0 : 1; }},
         {"/Dialogs/Preferences/AutoSaveForCrashRecovery=Auto save for crash recovery", [] { return G::AutoSave; },
          [](bool on) { G::AutoSave = on; }},
         {"/Dialogs/Preferences/AutomaticallyCheckForUpdates=Automatically check for updates",
          [] { return Prefs().GetOr(kAutomaticUpdatesKey, false); },
          [](bool on) { Prefs().Set(kAutomaticUpdatesKey, on); }},
         {"/Dialogs/Preferences/OpenNewGathers=Open and switch to new file after Gather",
          [] { return Prefs().GetOr(kOpenNewGathersKey, -1) == 1; },
          [](bool on) { Prefs().Set(kOpenNewGathersKey, on ? 1 : 0); }},
         {"/Dialogs/Preferences/DisableTouchSupport=Disable Touch Support", [] { return Prefs().GetBool(kNoTouchKey); },
          [](bool on) { Prefs().Set(kNoTouchKey, on); }}},
    };
    // Each push needs its Pop, or the menus that the constructor adds next would land inside this
    // row or column.
    fPage->PushH();
    for (const auto& column : columns) {
        fPage->PushV();
        for (const Entry& entry : column) {
            if (!entry.fLabel)
                continue;
            auto* box = new QK_CheckBox(AppString(entry.fLabel), 0);
            fPage->AddChild(box);
            fSwitches.push_back({box, entry.fRead, entry.fWrite});
        }
        fPage->Pop();
    }
    fPage->Pop();
}

// Adds a row with a label and a popup to the page. Each pair is an item's message and its text;
// the message is also how the item is checked and recognised later.
QK_PopupMenu* PrefsOptionsTab::AddMenu(const char* label, const char* title,
                                       const std::vector<std::pair<int, const char*>>& items) {
    auto* popup = new QK_PopupMenu(kMenuWidth, true);
    auto* menu = new QK_Menu(title);
    for (const auto& [message, text] : items)
        menu->AddItem(AppString(text), 0, message);
    popup->SetMenu(menu);
    fPage->PushH();
    fPage->AddChildWithOptions(new QK_StaticText(AppString(label)), ALIGN_CENTER);
    fPage->AddChildWithOptions(popup, ALIGN_CENTER);
    fPage->Pop();
    return popup;
}

void PrefsOptionsTab::CheckStartupFile() {
    QK_Menu* menu = fStartupMenu->Menu();
    menu->UncheckAll();
    // Other File is assumed until a stock value matches, so a setting that isn't in kStartupFiles
    // counts as a path.
    int checked = kOtherFile;
    for (const auto& [message, value] : kStartupFiles) {
        if (VexoGlobals::StartupFile == value)
            checked = message;
    }
    // The menu can't hold the path, so it is kept here for ChosenStartupFile to return.
    if (checked == kOtherFile)
        fStartupPath = VexoGlobals::StartupFile;
    menu->SetChecked(checked, true);
    fStartupMenu->Redraw();
}

void PrefsOptionsTab::CheckThumbnailSize() {
    int index = 0;
    // The bound is tested first, so the array isn't read past its end when no size matches.
    while (index < int(std::size(kThumbnailSizes)) && kThumbnailSizes[index] != VexoGlobals::DocumentThumbnailSize)
        ++index;
    // A size that isn't offered, such as 300, runs the index to 5. The setting itself is then
    // changed to 512, and index 3 is that size's place in kThumbnailSizes; the two must change
    // together.
    if (index == int(std::size(kThumbnailSizes))) {
        VexoGlobals::DocumentThumbnailSize = kFallbackThumbnailSize;
        index = 3;
    }
    fThumbnailMenu->Menu()->UncheckAll();
    fThumbnailMenu->Menu()->SetChecked(kNoThumbnails + index, true);
    fThumbnailMenu->Redraw();
}

void PrefsOptionsTab::Load() {
    for (const Switch& entry : fSwitches)
        entry.fBox->SetValue(entry.fRead());
    fZelkoLocation->SetValue(VexoGlobals::ZelkoAppDir);
    CheckStartupFile();
    CheckThumbnailSize();
}

// Turns the checked item back into a setting, the reverse of CheckStartupFile.
QK_String PrefsOptionsTab::ChosenStartupFile() const {
    const int checked = fStartupMenu->Menu()->FirstCheckedMsg();
    if (checked == kOtherFile)
        return fStartupPath;
    for (const auto& [message, value] : kStartupFiles) {
        if (message == checked)
            return value;
    }
    // With no known item checked the present setting is kept.
    return VexoGlobals::StartupFile;
}

void PrefsOptionsTab::Store() {
    for (const Switch& entry : fSwitches)
        entry.fWrite(entry.fBox->Value());
    VexoGlobals::ZelkoAppDir = fZelkoLocation->Value();
    VexoGlobals::StartupFile = ChosenStartupFile();
    // Message 4273 gives index 3 and so 512. A result outside the table, as when none of these
    // items is checked, falls back to kFallbackThumbnailSize instead of indexing out of bounds.
    const int thumbnail = fThumbnailMenu->Menu()->FirstCheckedMsg() - kNoThumbnails;
    VexoGlobals::DocumentThumbnailSize = thumbnail >= 0 && thumbnail < int(std::size(kThumbnailSizes))
                                             ? kThumbnailSizes[thumbnail]
                                             : kFallbackThumbnailSize;
}

// Runs once for the menu choice, which has no path, and again for the file dialog's answer, which
// has one.
void PrefsOptionsTab::OtherStartupFile(const QK_Message& message) {
    QK_Menu* menu = fStartupMenu->Menu();
    menu->UncheckAll();
    if (QK_String path; message.Get("path", &path)) {
        fStartupPath = path;
        menu->SetChecked(kOtherFile, true);
    } else {
        // Empty Project stays checked unless a path arrives, so Other File isn't left checked
        // without a newly chosen file.
        menu->SetChecked(kEmptyProject, true);
        fStartupMenu->Redraw();
        const QK_String filter = QK_String(QK_App::gApp->Name()) + " Files";
        // The dialog gets kOtherFile as its message, which leads the answer back to this method.
        QK_App::OpenFileDialog(fDialog.Window(), AppString("/Windows/Main/Open=Open"), &fDialog, kOtherFile, filter,
                               "*.plix");
    }
    fStartupMenu->Redraw();
}

// Works in two rounds like OtherStartupFile, but the shown folder stays as it is until a new path
// arrives.
void PrefsOptionsTab::LocateFigureApp(const QK_Message& message) {
    if (QK_String path; message.Get("path", &path))
        fZelkoLocation->SetValue(path);
    else
        QK_App::ChooseFolderDialog(fDialog.Window(), AppString("/Dialogs/Preferences/LocateZelko=Locate Zelko"),
                                   &fDialog, kLocateFigureApp);
}

// Returning false passes the message on to the next page and finally to the dialog. Choices that
// need no action here are picked up from the menus by Store.
bool PrefsOptionsTab::Handle(QK_Message& message) {
    switch (message.fWhat) {
        case kOtherFile: OtherStartupFile(message); return true;
        case kLastSaved: return true;
        case kLocateFigureApp: LocateFigureApp(message); return true;
        default: return false;
    }
}
