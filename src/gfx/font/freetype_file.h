#pragma once

#include <memory>
#include <string>

struct FT_FaceRec_;

struct FreeTypeFileCloser {
    void operator()(FT_FaceRec_* face) const;
};

/// An open face of a font file. Only one thread at a time may use it.
using FreeTypeFile = std::unique_ptr<FT_FaceRec_, FreeTypeFileCloser>;

/// Opens a face with a Unicode character map selected, if it has one; null when FreeType cannot. Any thread may call.
FreeTypeFile OpenFreeTypeFile(const char* path, int faceIndex);

/// The family and the style: "DejaVu Sans Bold".
std::string FaceName(const FT_FaceRec_* face);
