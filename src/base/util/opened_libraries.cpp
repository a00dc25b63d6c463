/*
 * Opens shared libraries with `dlopen`, looks symbols up in them in the order they were opened,
 * and reports a failed load once on the standard error.
 */
#include "base/util/opened_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

OpenedLibraries::OpenedLibraries(std::initializer_list<const char*> names) {
    fFirstName = names.size() > 0 ? *names.begin() : "";
    for (const char* name : names) {
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            fError = reason ? reason : name;
            return;
        }
        fLibraries.push_back(library);
    }
}

void* OpenedLibraries::Symbol(const char* name) {
    for (void* library : fLibraries) {
        if (void* symbol = dlsym(library, name))
            return symbol;
    }
    // Keeps the first failure: `PANELVIA_FIND_LIBRARY_FUNCTION` goes on searching after a miss,
    // and a later one would otherwise replace it.
    if (fError.empty())
        fError = std::string(name) + " is in none of " + fFirstName + " and the others";
    return nullptr;
}

bool LibraryLoading::Load() const {
    if (fError.empty())
        return true;
    // Threads that fail here together still print one line.
    std::call_once(fSaid, [&] { std::fprintf(stderr, "%s could not be loaded: %s\n", fWhat, fError.c_str()); });
    return false;
}

void LibraryLoading::Stop() const {
    std::abort();
}
