// A media plug-in that takes the odd ways that the real one never does. It reads any file with "fake" in its name:
// bottom-up frames without alpha, no frame count, and 16-bit sound that ends early.

#include <algorithm>

#include "media/plugin/b_media_file.h"
#include "media/plugin/b_media_plugin.h"
#include "media/support/b_library_module.h"

namespace {

class FakeFile : public BMediaFile {
public:
    explicit FakeFile(const char* path) : BMediaFile(path) {
        auto* video = new BMediaVideoStream(this, 0, 1);
        *video->Info() = {BString(path).Find("wide") >= 0 ? 65538ul : 2ul, 2, 32, 0, 0.25};
        AddVideoStream(video);
        auto* audio = new BMediaAudioStream(this, 0, 1);
        *audio->Info() = {300, 100, 1, 2};
        AddAudioStream(audio);
    }

    bool GotoFrame(int /*frame*/) override {
        std::fill_n(PixMap()->Bits(), PixMap()->RowBytes(), 10);
        std::fill_n(PixMap()->Bits() + PixMap()->RowBytes(), PixMap()->RowBytes(), 20);
        return true;
    }

    long ReadAudioSamples(long first, long last, void* buffer) override {
        const long count = first < 200 ? last - first + 1 : 0;
        std::fill_n(static_cast<int16_t*>(buffer), count, INT16_MAX);
        return count * 2;
    }
};

class FakePlugin : public BMediaPlugin {
public:
    FakePlugin() : BMediaPlugin("Fake", "", "", 1, 0, kMediaPluginKind, kOwnedByModule) {}

    BMediaFile* OpenFile(const char* path, E_OPENMODE, unsigned long) override {
        return BString(path).AfterLast('/').Find("fake") >= 0 ? new FakeFile(path) : nullptr;
    }

    BArray<BMediaPreset> OutputPresetList() override {
        BMediaPreset preset;
        preset.AddAttribute({"name", "hidden fake"});
        preset.AddAttribute({"extensions", "one;two"});
        preset.SetPlugin(this);
        BArray<BMediaPreset> presets;
        presets.Append(preset);
        return presets;
    }

    void ReadPresetFile(const char* /*path*/) override {}
};

}  // namespace

/// Fails, as the name of its bundle may ask.
extern "C" int initLibModule(BLibraryModule* module) {
    const BString bundle = module->Path().AfterLast('/');
    module->SetModuleInfo("Fake", "", "", bundle == "Unversioned.pmp" ? 0 : 1, 0);
    module->AddPlugin(new FakePlugin);
    return bundle == "Failing.pmp" ? 7 : 0;
}
