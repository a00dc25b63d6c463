// A file of shortcuts: read, and written out again as the editor writes it.

#include "fuzz/support/fuzz_input.h"
#include "gui/keys/qk_key_binding_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int version = 0;
    const std::string path = InputFile("input.json", data, size);
    if (const auto root = QK_KeyBindingManager::RootBindingFromFile(path.c_str(), "Panelvia", version))
        root->DescriptionWithIndent(0, true);
    QK_KeyBindingManager::GetBindingsVersion(path.c_str());
    return 0;
}
