#pragma once

#include <memory>
#include <set>
#include <string>

#include "base/io/qk_path.h"

class VexoDoc;
class VexoLayer;

// Where the main window's documents come from.

/// A story of one page, with the user's defaults for new projects.
std::unique_ptr<VexoDoc> NewStoryDocument();
/// Adds the switch whose children are a story's pages, and selects it.
void AddPageSwitch(VexoDoc& doc);

// These two tell the user why, when they give null.

/// The document has the file as its path. The user is asked about media that are missing.
std::unique_ptr<VexoDoc> ReadDocumentOrWarn(const QK_Path& file);
/// Tells of each picture or movie of a 3D model's materials that does not read, and so is left off the model; of
/// missing ones too when asked. Each file is told of once: `told`, when given, holds those told of already, as by the
/// layers of a story before this one, and gets these.
void WarnOfUnreadableModelMedia(VexoLayer& layer, bool missingToo, std::set<std::string>* told = nullptr);
/// Reads again the pictures and sounds of the document whose files changed on disk, and tells of each sound that
/// could be heard and now cannot, or only in part.
void ReloadChangedMediaOrWarn(VexoDoc& doc);
/// A document without a path that holds only the movie, and has its size, rate and length.
std::unique_ptr<VexoDoc> DocumentAroundMovieOrWarn(const QK_Path& file);

/// Takes the document's path away, so that Save asks for one.
void MakeUntitled(VexoDoc& doc, const char* name = "Untitled.plix");
/// The heading of a saved document.
QK_String SaveCaption(const char* programName);
