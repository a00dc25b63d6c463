#pragma once

#include <string>

#include "base/text/qk_string.h"
#include "engine/outline/text_obj.h"

enum class OutlineFormat { Illustrator, SVG };

struct OutlineImportOptions {
    const rgb_color* fillColor = nullptr;  ///< When given, it replaces the file's fill colours.
    /// Centres the whole mesh and makes it 2 units in its larger direction; for a caller that takes the drawing's
    /// frame, the frame that the file gives, when it gives one, is what becomes 2 units.
    bool normalize = true;
    bool limitSubdivision = false;  ///< These two concern Illustrator files only.
    bool noPointLimit = false;
    OutlineProgress progress;
    /// When given, they receive why the file could not be read, and the drawing's own frame in the units of the
    /// imported art (unset when the file gives none; see TextObj::DrawingFrame).
    QK_String* reason = nullptr;
    QK_BBox* drawingFrame = nullptr;
};

enum class OutlineImportResult { NotOpened, Unreadable, NoArt, Imported };

/// Adds the art of a file to `mesh`, at frame 0. After `Imported`, the end of the work is the caller's to report, once
/// the mesh's layer is in place; in the other cases it has been reported.
OutlineImportResult ImportOutlineFile(M_Mesh& mesh, OutlineFormat format, const char* path, int docHeight,
                                      const OutlineImportOptions& options);

/// Why a file cannot be read, as a message shows it. The text that it quotes from the file may hold control
/// characters, such as a zero byte that would end the message there; each shows as "?".
std::string ShownFault(std::string fault);

/// Tells the user that an import stopped at its most points and kept what it had read.
void WarnOfTooManyPoints();

/// Cyan, magenta, yellow and black to red, green and blue, all from 0 to 1.
void AICmykToRgb(const float* cmyk, float* rgb);
