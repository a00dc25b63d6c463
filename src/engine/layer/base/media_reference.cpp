/*
 * Copies a layer's media files into a gathering folder and builds the message descriptors that
 * list them.
 */
#include "engine/layer/base/media_reference.h"

#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"

bool GatherMediaFile(const MediaReference& file, const char* folder, const char* skipFolder, VexoDoc* doc) {
    if (skipFolder && file.fPath.Parent() == skipFolder)
        return true;

    const QK_Path subfolder = AppString(file.fGatherFolder);
    const QK_Path destination = QK_Path(folder).Child(subfolder);
    QK_String name = file.fPath.Name();
    if (doc)
        doc->MakeUniqueGatheredName(file.fPath, destination, name);
    if (name.IsEmpty() || !destination.CreateDir() || !file.fPath.CopyFile(destination.Child(name)))
        return false;
    // fPath is a reference, so this writes through the const struct to the path's owner. It has to
    // follow the copy, which reads the old path.
    file.fPath = subfolder.Child(name);
    return true;
}

void AddMediaLeaf(std::vector<QK_Message>* descriptors, const char* path) {
    QK_Message& leaf = descriptors->emplace_back();
    leaf.Set("NodeType", "Leaf");
    leaf.Set("FilePath", path);
}
