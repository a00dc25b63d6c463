#pragma once

#include "media/plugin/b_media_preset_file.h"

/// Reads a preset file. It is valid when all of it was well-formed.
class XmlPresetFile : public BMediaPresetFile {
public:
    explicit XmlPresetFile(const char* path);
};
