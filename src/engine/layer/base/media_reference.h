#pragma once

#include <functional>
#include <vector>

#include "base/io/qk_path.h"

class QK_Message;
class QK_SecureAccess;
class VexoDoc;
class VexoLayer;

/// An outside file that a layer uses.
struct MediaReference {
    enum Kind { kImage, kScript, kSound, kMovie, kOther };

    QK_Path& fPath;  ///< Never empty. Gathering points it at the copy.
    Kind fKind;
    const char* fGatherFolder;  ///< The sub-folder that its copy goes into: a key and its default text.
    const char* fPart = "";     ///< Follows the path where the layer stores it, and names a part of the file.

    QK_Path Stored() const { return QK_Path((fPath.Std() + fPart).c_str()); }
};

using MediaVisitor = std::function<void(const MediaReference&)>;

/// Copies the file into its sub-folder of `folder` and makes the path relative to `folder`. A file that lies directly
/// in `skipFolder` (may be null) stays where it is. When the copy fails, the path is kept and the result is false.
bool GatherMediaFile(const MediaReference& file, const char* folder, const char* skipFolder, VexoDoc* doc);

/// For the getters of paths. Files are reached by path here, so there is never an access record.
inline const char* WithoutAccessRecord(const QK_Path& path, QK_SecureAccess** access) {
    if (access)
        *access = nullptr;
    return path;
}

/// Appends the start ("LStart") or the end ("LEnd") of a layer's branch.
void AddMediaBranchNode(std::vector<QK_Message>* descriptors, const char* nodeType, const VexoLayer& layer);
/// Appends the descriptor of one file.
void AddMediaLeaf(std::vector<QK_Message>* descriptors, const char* path);
