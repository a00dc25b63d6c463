/*
 * Loads plug-in bundles into a map shared by the whole process, then asks the media plug-ins in it
 * to open files or list presets. `LoadPlugins` comes first: until then the map is empty, so no
 * file opens and no presets are found. The mutex covers only the listing of presets;
 * `OpenMediaFile` walks the map without it, which is why loading must not overlap with other
 * threads' calls.
 */
#include "media/plugin/b_media_plugin.h"

#include <map>
#include <mutex>

#include "base/io/app_paths.h"
#include "media/support/b_dir.h"
#include "media/support/b_file_picker.h"
#include "media/support/b_library_module.h"

namespace {

constexpr char kBuiltInFolder[] = "lib/panelvia/plugins";

/// By path. Never destroyed, as a movie may be open until the very end.
std::map<BString, std::unique_ptr<BLibraryModule>>& MediaLibModules() {
    static auto* modules = new std::map<BString, std::unique_ptr<BLibraryModule>>;
    return *modules;
}

/// Beside the program in the build tree, and under the prefix when installed.
QK_Path BuiltInPluginsFolder() {
    const QK_Path beside = QK_AppPath().Child(kBuiltInFolder);
    return beside.DirExists() ? beside : QK_AppDir().Child(kBuiltInFolder);
}

// Matches folders as well as files, because it finds both the bundles and the preset files inside
// them.
std::vector<BString> PathsIn(const BString& folder, const char* pattern) {
    std::vector<BString> paths;
    const BDir listing(folder);
    BString name;
    for (bool more = listing.GetFirst(&name, pattern, BDir::kFiles | BDir::kFolders); more;
         more = listing.GetNext(&name))
        paths.push_back(listing.GetName() + '/' + name);
    return paths;
}

/// Null for a bundle that does not work.
const BLibraryModule* LoadModule(const BString& path, XMLStringRes* strings) {
    // A bundle loaded before is used again as it is, so its plug-ins count once more in
    // `LoadPlugins`, but it does not receive the new `strings`.
    if (const auto loaded = MediaLibModules().find(path); loaded != MediaLibModules().end())
        return loaded->second.get();
    auto module = std::make_unique<BLibraryModule>(path.c_str());
    // Must precede `InitLib`, so that the host data is there while the library sets itself up.
    module->fHostData = strings;
    // Each test runs only if those before it passed, so `Info()` is read from an initialized
    // library. The lowest version accepted is 1 with revision 0. A bundle that fails is not
    // entered in the map, and the next load tries it again.
    if (module->LoadLib() != 0 || module->InitLib() != 0 || module->Info().version < 1 || module->Info().revision < 0)
        return nullptr;
    return (MediaLibModules()[path] = std::move(module)).get();
}

std::vector<BMediaPlugin*> MediaPluginsOf(const BLibraryModule& module) {
    std::vector<BMediaPlugin*> plugins;
    // Stops at the first null, so a module must number its plug-ins from 0 without gaps. Those
    // that are not media plug-ins are passed over.
    for (long index = 0; BPlugin* plugin = module.Plugin(index); ++index) {
        if (auto* mediaPlugin = dynamic_cast<BMediaPlugin*>(plugin))
            plugins.push_back(mediaPlugin);
    }
    return plugins;
}

}  // namespace

BMediaFile* BMediaPlugin::OpenFile(const char* /*path*/, E_OPENMODE /*mode*/, unsigned long /*options*/) {
    return nullptr;
}

void BMediaPlugin::LoadPresets(const BString& pluginsFolder, const BString& modulePath) {
    if (fPresetsLoaded)
        return;
    for (const BString& path :
         PathsIn(pluginsFolder + '/' + modulePath.AfterLast('/') + "/Contents/Resources", "*.xml")) {
        // For a module "/p/a.pmp" in the folder "/p", the files come from
        // "/p/a.pmp/Contents/Resources". The flag is set only once a file is found, so a bundle
        // without presets is searched again at the next call.
        ReadPresetFile(path.c_str());
        fPresetsLoaded = true;
    }
}

long BMediaPlugin::LoadPlugins(XMLStringRes* strings, const char* folder, unsigned long flags) {
    BMediaHelper::smPluginFlags = flags;
    smPluginsPath = (BDir::Exists(folder) ? QK_Path(folder).AbsolutePath() : BuiltInPluginsFolder()).Std();
    BFilePicker workingFolder;
    workingFolder.SetRelativeAppFolder(smPluginsPath.c_str());

    long count = 0;
    const std::vector<BString> bundles = PathsIn(smPluginsPath, "*.pmp");
    // Goes from the last bundle to the first, but the map sorts by path, so this does not affect
    // which plug-in is asked first to open a file.
    for (auto bundle = bundles.rbegin(); bundle != bundles.rend(); ++bundle) {
        if (const BLibraryModule* module = LoadModule(*bundle, strings)) {
            // Adds 1 or 0 for each plug-in. One that is not counted stays in the map and is still
            // asked for files and presets.
            for (const BMediaPlugin* plugin : MediaPluginsOf(*module))
                count += plugin->Kind() == kMediaPluginKind && plugin->Info().version > 0;
        }
    }
    return count;
}

BArray<BMediaPreset> BMediaPlugin::AvailableOutputPresets() {
    // The first call reads the preset files, and it may come from any thread.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);

    BArray<BMediaPreset> presets;
    for (const auto& [path, module] : MediaLibModules()) {
        for (BMediaPlugin* plugin : MediaPluginsOf(*module)) {
            // Takes the folder from the module's own path, as the map may also hold bundles from a
            // folder loaded earlier than `smPluginsPath`.
            plugin->LoadPresets(path.BeforeLast('/'), path);
            for (const BMediaPreset& preset : plugin->OutputPresetList())
                presets.Append(preset);
        }
    }
    return presets;
}

BMediaFile* BMediaPlugin::OpenMediaFile(const char* path, E_OPENMODE mode, unsigned long options) {
    for (const auto& [modulePath, module] : MediaLibModules()) {
        for (BMediaPlugin* plugin : MediaPluginsOf(*module)) {
            // The first plug-in to return a file wins, and the rest are not asked.
            if (BMediaFile* file = plugin->OpenFile(path, mode, options))
                return file;
        }
    }
    return nullptr;
}
