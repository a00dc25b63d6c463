#pragma once

#include "media/plugin/b_media_preset.h"
#include "media/support/b_plugin.h"

class XMLStringRes;

/// The base of a plug-in that reads or writes movies, and, in its static members, the host of all that are loaded.
/// Plug-ins come in bundles "*.pmp" (see BLibraryModule), with their preset files in "Contents/Resources".
class BMediaPlugin : public BPlugin {
public:
    static constexpr long kMediaPluginKind = 5;

    using BPlugin::BPlugin;

    /// Null when the file is not for this plug-in. The caller deletes the result.
    [[nodiscard]] virtual BMediaFile* OpenFile(const char* path, E_OPENMODE mode, unsigned long options);
    virtual BArray<BMediaPreset> OutputPresetList() = 0;
    /// Adds the file's presets to that list, each with its plug-in set.
    virtual void ReadPresetFile(const char* path) = 0;
    /// Has each preset file of the bundle read, once.
    virtual void LoadPresets(const BString& pluginsFolder, const BString& modulePath);

    /// Loads the bundles in `folder`, or else those that came with the program, and returns how many media plug-ins
    /// they hold. `strings` is passed on to them. Call it before other threads run; nothing is ever unloaded.
    static long LoadPlugins(XMLStringRes* strings, const char* folder, unsigned long flags);
    /// These go by the byte order of the bundles' paths.
    static BArray<BMediaPreset> AvailableOutputPresets();
    [[nodiscard]] static BMediaFile* OpenMediaFile(const char* path, E_OPENMODE mode, unsigned long options);

    /// The folder that was loaded last.
    static inline BString smPluginsPath;

private:
    bool fPresetsLoaded = false;
};
