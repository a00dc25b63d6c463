// JSON text: into a document of paths, and as events, once whole and once in two pieces, which must read alike.

#include <string>

#include "fuzz/support/fuzz_input.h"
#include "portable/nano/json_document.h"
#include "portable/pico/pico_json.h"

namespace {

/// Every event, names and values joined, so that values split across pieces compare equal.
struct Events {
    std::string fText;

    static void Document(void*) {}
    static void Name(void* user, const char* name) { static_cast<Events*>(user)->fText.append(name).push_back('\1'); }
    static void Data(void* user, size_t length, const char* text) {
        static_cast<Events*>(user)->fText.append(text, length);
    }
};

/// The events of the text fed in two pieces, cut at `cut`, and whether the second piece ended the text.
std::pair<std::string, bool> ReadInPieces(std::string_view text, size_t cut) {
    pico_json* parser = pico_json_create();
    Events events;
    pico_json_callbacks_set(parser, &events, Events::Document, Events::Document, Events::Name, Events::Data,
                            Events::Name, Events::Name, Events::Name);
    bool ended = true;
    for (const std::string_view piece : {text.substr(0, cut), text.substr(cut)}) {
        ended = pico_json_parse(parser, piece.data(), piece.size());
        if (!ended && pico_json_error(parser) != pico_json_needs_more_text)
            break;
    }
    pico_json_destroy(parser);
    return {events.fText, ended};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = InputText(data, size);
    nano::json_document document;
    document.parse(text.data(), text.size());
    document.get("/a", "");
    document.size("");
    document.error_string();

    if (size == 0)
        return 0;
    const auto whole = ReadInPieces(text, size);
    const auto split = ReadInPieces(text, data[0] % size);
    if (whole.second)
        FUZZ_CHECK(split == whole);
    return 0;
}
