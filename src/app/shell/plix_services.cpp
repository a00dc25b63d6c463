/*
 * Thin services that pass work on to the current host, the document, the script manager and the
 * support folders. The one state kept here is the store of released brushes, which only grows, so
 * a brush moved there lives until the program ends.
 */
#include <algorithm>
#include <iterator>

#include "app/app_host.h"
#include "app/commands/import_kinds.h"
#include "app/messages.h"
#include "app/shell/plix.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "base/io/app_paths.h"
#include "base/io/file_replacement.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/style/brush_list.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kSoundtrackSampleRate = 44100;
constexpr int kDefaultSoundFormat = 0;

/// Styles and render threads may go on using a brush that has left the list.
std::vector<std::unique_ptr<M_Brush>> gReleasedBrushes;

}  // namespace

void Plix::Redraw() {
    AppHost::Current().Send(Msg::RedrawViews);
}

void Plix::LoadBrushes() {
    std::vector<QK_Path> folders = {BuiltInSupportFolder(kBrushesFolder)};
    // The built-in folder comes first in the list; with no user support folder it is the only one.
    if (!UserSupportFolder().IsEmpty())
        folders.push_back(UserSupportFolder(kBrushesFolder));
    AddBrushesFrom(folders);
}

void Plix::ReleaseBrushes() {
    // Moving leaves null pointers behind in the global list, so it must be cleared straight after.
    std::ranges::move(VexoGlobals::BrushList, std::back_inserter(gReleasedBrushes));
    VexoGlobals::BrushList.clear();
}

std::unique_ptr<FileReplacement> Plix::MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame) {
    // Never committed: the replacement's own temporary file is the mix.
    auto mix = std::make_unique<FileReplacement>(QK_TempFilename() + ".wav");
    // The caller owns the mix; after a failed export it gets null and the replacement is destroyed
    // here.
    return doc->ExportSoundtrack(*mix, firstFrame, lastFrame, kDefaultSoundFormat, kSoundtrackSampleRate)
               ? std::move(mix)
               : nullptr;
}

QK_String Plix::ImportableFileExtensionsList() {
    return ImportableFilePatterns();
}

QK_String Plix::SnapshotableImportFileExtensionsList() {
    return SnapshotableFilePatterns();
}

void Plix::AddUserToolGroupLocalizedNames() {
    const ScriptManager* scripts = GetScriptManager();
    // A null manager means no passes. Tools that share a group add the same key again.
    for (int index = 0; scripts && index < scripts->CountTools(); ++index) {
        if (const ToolScript* tool = scripts->Tool(index))
            AddDefaultAppString(tool->fGroupKey);
    }
}
