#pragma once

#include "media/plugin/b_media_helper.h"
#include "media/support/b_array.h"

class BMediaFile;
class BMediaPlugin;

struct BMediaPresetAttribute {
    BString name;
    BString value;
};

/// One way of writing a movie through a plug-in, as the attributes of its element in a preset file.
class BMediaPreset {
public:
    virtual ~BMediaPreset() = default;

    /// Keeps the file name and the plug-in.
    virtual void Clear();

    virtual BString Name() const { return fName; }
    virtual void SetName(const char* name) { fName = name; }
    /// Of the preset file.
    virtual BString FileName() const { return fFileName; }
    virtual void SetFileName(const char* fileName) { fFileName = fileName; }
    virtual BMediaPlugin* Plugin() const { return fPlugin; }
    virtual void SetPlugin(BMediaPlugin* plugin) { fPlugin = plugin; }

    /// The first with the name, in any case; empty when there is none.
    virtual BString Attribute(const char* name) const;
    virtual BString AudioAttribute(const char* name) const;
    virtual BString VideoAttribute(const char* name) const;
    virtual void AddAudioAttribute(const BMediaPresetAttribute& attribute) { fAudioAttributes.Append(attribute); }
    virtual void AddVideoAttribute(const BMediaPresetAttribute& attribute) { fVideoAttributes.Append(attribute); }
    virtual void AddAttribute(const BMediaPresetAttribute& attribute) { fAttributes.Append(attribute); }

    /// A file of the plug-in's that has accepted this preset, or null. The caller deletes it.
    [[nodiscard]] virtual BMediaFile* OpenFile(const char* path, E_OPENMODE mode, unsigned long options) const;

    // Each gives 0 and false for what is missing or malformed.
    virtual bool GetVideoBitrate(unsigned long* bitrate) const;
    virtual bool GetAudioBitrate(unsigned long* bitrate) const;
    virtual bool GetVideoFramerate(double* framesPerSecond) const;
    /// From "1280x720".
    virtual bool GetVideoSize(unsigned long* width, unsigned long* height) const;
    /// From "128000" or "128kbps".
    virtual bool BitrateFromString(const BString& text, unsigned long* bitrate) const;

private:
    BString fName;
    BString fFileName;
    BArray<BMediaPresetAttribute> fAttributes;
    BArray<BMediaPresetAttribute> fAudioAttributes;
    BArray<BMediaPresetAttribute> fVideoAttributes;
    BMediaPlugin* fPlugin = nullptr;
};
