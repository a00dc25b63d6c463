#include "base/text/unicode_library.h"

namespace {

#define PANELVIA_NAME_TEXT(name) #name
#define PANELVIA_VERSIONED_NAME(name) PANELVIA_NAME_TEXT(name)
#define PANELVIA_FIND_UNICODE_FUNCTION(name) found = libraries.Find(table.name, PANELVIA_VERSIONED_NAME(name)) && found;

void FindUnicode(OpenedLibraries& libraries, UnicodeFunctions& table, bool& found) {
    PANELVIA_UNICODE_FUNCTIONS(PANELVIA_FIND_UNICODE_FUNCTION)
}

}  // namespace

const UnicodeFunctions* UnicodeLibrary() {
    static const LibraryTable<UnicodeFunctions> library({"libicuuc.so." U_ICU_VERSION_SHORT}, FindUnicode,
                                                        "The Unicode library");
    return library.Load() ? &library.Get() : nullptr;
}
