/*
 * Registers one plugin with the module that loads it; the plugin makes file objects for reading or
 * writing and keeps the presets it has read from XML. ReadPresetFile adds to a single list, and
 * OutputPresetList returns that list by value.
 */
#include "media/plugin/b_media_plugin.h"
#include "media/support/b_library_module.h"
#include "movie_reading_file.h"
#include "movie_writing_file.h"
#include "xml_preset_file.h"

namespace {

constexpr char kName[] = "Movies";
constexpr char kMaker[] = "Norvale";
constexpr char kDescription[] = "Reads and writes movies with FFmpeg";
constexpr long kVersion = 1;
constexpr long kRevision = 0;

/// Works in software alone, so that a movie looks the same on every machine; the options are thus of no concern.
class MoviePlugin : public BMediaPlugin {
public:
    MoviePlugin() : BMediaPlugin(kName, kMaker, kDescription, kVersion, kRevision, kMediaPluginKind, kOwnedByModule) {}

    // A writing file comes back unopened, because its output is opened only when SetPreset names
    // the container.
    BMediaFile* OpenFile(const char* path, E_OPENMODE mode, unsigned long /*options*/) override {
        if (mode == kOpenForWriting)
            return new MovieWritingFile(path);
        // Owned here until Open succeeds, so a file with neither video nor sound is destroyed and
        // the caller gets null.
        auto file = std::make_unique<MovieReadingFile>(path);
        return file->Open() ? file.release() : nullptr;
    }

    BArray<BMediaPreset> OutputPresetList() override { return fPresets; }

    void ReadPresetFile(const char* path) override {
        const XmlPresetFile file(path);
        if (!file.Valid())
            return showDebuggerMessage(BString("Unable to read the presets in ") + path);
        // A copy, so that the plugin can be set on it before it moves into the list.
        for (BMediaPreset preset : file.Presets()) {
            preset.SetPlugin(this);
            fPresets.Append(std::move(preset));
        }
    }

private:
    BArray<BMediaPreset> fPresets;
};

}  // namespace

extern "C" int initLibModule(BLibraryModule* module) {
    module->SetModuleInfo(kName, kMaker, kDescription, kVersion, kRevision);
    module->AddPlugin(new MoviePlugin);
    return 0;
}
