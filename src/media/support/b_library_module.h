#pragma once

#include "media/support/b_array.h"
#include "media/support/b_plugin.h"

/// A loadable bundle: a folder "Name.ext" with the library "Contents/Linux/Name.so". That defines
///
///     extern "C" int initLibModule(BLibraryModule* module);
///
/// which calls `SetModuleInfo` and `AddPlugin` and returns 0.
class BLibraryModule {
public:
    static constexpr int kNotLoaded = -1;
    static constexpr int kNoEntryPoint = -2;

    explicit BLibraryModule(const char* path) : fPath(path) {}
    BLibraryModule(const BLibraryModule&) = delete;
    BLibraryModule& operator=(const BLibraryModule&) = delete;
    virtual ~BLibraryModule();

    virtual void SetModuleInfo(const char* name, const char* maker, const char* description, long version,
                               long revision);
    virtual void AddPlugin(BPlugin* plugin) { fPlugins.Append(plugin); }

    /// Both return 0 for success; `InitLib` also the entry point's own code.
    int LoadLib();
    int InitLib();

    /// Null past the last one, and until `InitLib` has succeeded.
    BPlugin* Plugin(long index) const { return fInitialized && fPlugins.HasIndex(index) ? fPlugins[index] : nullptr; }
    const BString& Path() const { return fPath; }
    const BPluginInfo& Info() const { return fInfo; }

    /// From the host, for the bundle.
    void* fHostData = nullptr;

private:
    BString fPath;
    void* fLibrary = nullptr;
    bool fInitialized = false;
    BPluginInfo fInfo;
    BArray<BPlugin*> fPlugins;
};
