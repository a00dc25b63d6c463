#pragma once

#include <string>

#include "base/io/qk_mem_stream.h"
#include "engine/io/file_version.h"

/// What a stream stands for: a document file, or the memory of an undo step or a copy.
enum class Medium { Disk, Memory };

/// A stream over a text in memory, at a format version, that can pass for a document file.
class TextStream : public QK_MemStream {
public:
    /// For writing.
    explicit TextStream(Medium medium = Medium::Disk, int version = gProjFileVersion) : fMedium(medium) {
        SetVersion(version);
        OpenWrite();
    }

    /// For reading `text`.
    explicit TextStream(std::string text, Medium medium = Medium::Disk, int version = gProjFileVersion)
        : fMedium(medium), fSource(std::move(text)) {
        SetVersion(version);
        OpenRead(fSource);
    }

    bool IsDiskFile() const override { return fMedium == Medium::Disk; }
    std::string Contents() const { return std::string(Text()); }

private:
    Medium fMedium;
    std::string fSource;
};

/// What `object.Save(stream)` writes.
template <class Object>
std::string SavedText(Object& object, Medium medium = Medium::Disk, int version = gProjFileVersion) {
    TextStream stream(medium, version);
    object.Save(&stream);
    return stream.Contents();
}
