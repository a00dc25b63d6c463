// A table of translated strings.

#include "base/text/app_strings.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadAppStrings(InputFile("input.txt", data, size).c_str());
    // Run whatever the load made of the input; their results go unchecked, so only a crash or
    // sanitizer report fails.
    AppString("/Strings/OK=OK");
    AppLocale();
    AppLocaleEnglishName();
    return 0;
}
