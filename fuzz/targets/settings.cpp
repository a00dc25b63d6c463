// A settings file: read, written and read again, which must give back what was written.

#include "base/message/qk_message.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QK_Message message;
    message.Load(InputFile("input.settings", data, size).c_str());
    const std::string saved = ScratchPath("saved.settings");
    if (!message.Save(saved.c_str()))
        return 0;
    QK_Message again;
    FUZZ_CHECK(again.Load(saved.c_str()));
    FUZZ_CHECK(again.CountKeys() == message.CountKeys());
    return 0;
}
