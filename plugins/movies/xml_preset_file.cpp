/*
 * Feeds a preset file to expat block by block and passes the start and end of each element to the
 * base class.
 */
#include "xml_preset_file.h"

#include <expat.h>

#include <cstdio>
#include <memory>

#include "media/input_file.h"

namespace {

void OnStart(void* presets, const char* element, const char** attributes) {
    static_cast<XmlPresetFile*>(presets)->StartElement(element, attributes);
}

void OnEnd(void* presets, const char* element) {
    static_cast<XmlPresetFile*>(presets)->StoreElement(element);
}

}  // namespace

XmlPresetFile::XmlPresetFile(const char* path) : BMediaPresetFile(path) {
    const InputFile file = OpenInputFile(path);
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
    if (!file || !parser)
        return;
    // OnStart and OnEnd are plain functions, so they reach this object through the pointer expat
    // hands back to them.
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);

    char block[BUFSIZ];
    int length = 0;
    do {
        length = static_cast<int>(std::fread(block, 1, sizeof block, file.get()));
        // The read of 0 bytes is passed on as the final block, which lets expat reject elements
        // left open and an empty file.
        fValid = XML_Parse(parser.get(), block, length, length == 0) == XML_STATUS_OK;
    } while (fValid && length > 0);
}
