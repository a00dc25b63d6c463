// The update feed's answer, a JSON list of versions: each entry's version is read as the updater compares them.

#include "fuzz/support/fuzz_input.h"
#include "publish/update/auto_updater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const UpdateItem& item : AutoUpdater::ParseFeed(std::string(InputText(data, size))))
        AutoUpdater::ParseVersion(item.version);
    return 0;
}
