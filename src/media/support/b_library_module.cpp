#include "media/support/b_library_module.h"

#include <dlfcn.h>

#include <cstdio>

#include "media/support/b_path_functions.h"

BLibraryModule::~BLibraryModule() {
    for (BPlugin* plugin : fPlugins) {
        if (plugin && (plugin->Flags() & BPlugin::kOwnedByModule))
            delete plugin;
    }
    if (fLibrary)
        dlclose(fLibrary);
}

void BLibraryModule::SetModuleInfo(const char* name, const char* maker, const char* description, long version,
                                   long revision) {
    fInfo = {name, maker, description, version, revision};
}

int BLibraryModule::LoadLib() {
    BString name;
    bsSplitPath(fPath.c_str(), nullptr, &name, nullptr);
    if (!fLibrary)
        fLibrary = dlopen((fPath + "/Contents/Linux/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fLibrary)
        return 0;
    std::fprintf(stderr, "Error %d loading %s\n%s\n", kNotLoaded, fPath.c_str(), dlerror());
    return kNotLoaded;
}

int BLibraryModule::InitLib() {
    if (!fLibrary)
        return kNotLoaded;
    const auto entry = reinterpret_cast<int (*)(BLibraryModule*)>(dlsym(fLibrary, "initLibModule"));
    const int result = entry ? entry(this) : kNoEntryPoint;
    fInitialized = result == 0;
    return result;
}
