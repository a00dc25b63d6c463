#pragma once

#include "media/plugin/b_media_preset.h"

/// Collects presets from the events of an XML parser, which a plug-in's subclass runs:
///
///     <MediaPreset name="Small" default="mp4" extensions="mp4;m4v">
///         <video size="480x320" bitrate="900kbps"/>
///         <audio bitrate="128kbps"/>
///     </MediaPreset>
class BMediaPresetFile {
public:
    explicit BMediaPresetFile(const char* fileName) : fFileName(fileName) {}
    virtual ~BMediaPresetFile() = default;

    virtual bool Valid() const { return fValid; }
    virtual BArray<BMediaPreset> Presets() const { return fPresets; }
    virtual const BString& FileName() const { return fFileName; }
    /// `attributes` are names and values in turn, up to a null.
    virtual void StartElement(const char* element, const char** attributes);
    virtual void StoreElement(const char* element);
    virtual BString& ParseString() { return fParseText; }

protected:
    bool fValid = false;

private:
    BArray<BMediaPreset> fPresets;
    BMediaPreset fCurrent;
    BString fFileName;
    BString fParseText;
};
