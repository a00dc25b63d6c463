#pragma once

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"

/// The file that a node of `VexoDoc::GatherMediaFileDescriptors` names; empty for a branch. For one layer of a
/// Photoshop file ("art.psd*2*") it is the whole file.
inline QK_Path DescribedFile(const QK_Message& node) {
    if (QK_String(node.GetString("NodeType")) != "Leaf")
        return {};
    const QK_Path path = node.GetString("FilePath");
    const QK_String extension = path.Extension();
    const QK_String photoshop = "psd";
    if (!extension.BeginsWith(photoshop) || !extension.EndsWith("*"))
        return path;
    return path.Left(path.Length() - extension.Length() + photoshop.Length());
}
