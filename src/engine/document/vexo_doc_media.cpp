/*
 * Passes media work from the document to its layers, and for gathering and texture release to its
 * styles too. The loops call the layers of Layers() and do not descend into groups themselves.
 * Gathering shares fGatheredNames: MakeUniqueGatheredName records which copy a source got in a
 * folder, and GatherMediaFiles empties that record when it is done. The queries merge the layers'
 * answers into one list, or stop at the first layer that says yes.
 */
#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/style/m_style.h"

namespace {

template <class Visit>
void ForEachEffect(const M_Style& style, Visit visit) {
    for (M_ShapeStyle* effect : style.Effects()) {
        if (effect)
            visit(*effect);
    }
}

// The layer method comes in as a member pointer, so the four queries that use this differ only in
// the method they name. The layers add to one shared list, in document order.
QK_StringList Collect(LayerSpan layers, void (VexoLayer::*addOwn)(QK_StringList*)) {
    QK_StringList list;
    for (const auto& layer : layers)
        (*layer.*addOwn)(&list);
    return list;
}

void AddStyleNode(std::vector<QK_Message>& descriptors, const char* nodeType, const M_Style& style) {
    // The reference holds only until the vector next grows, so both fields are set before another
    // node is added.
    QK_Message& node = descriptors.emplace_back();
    node.Set("NodeType", nodeType);
    node.Set("BranchName", style.fName.Buffer());
}

}  // namespace

bool VexoDoc::GatherMediaFiles(const char* folder, const char* keepFolder) {
    // The &= still makes the call after an earlier failure, so one file that cannot be copied does
    // not keep the rest from being gathered.
    bool copiedAll = true;
    for (const auto& layer : Layers())
        copiedAll &= layer->GatherMediaFiles(folder, keepFolder);
    for (const auto& style : fStyles)
        ForEachEffect(*style,
                      [&](M_ShapeStyle& effect) { copiedAll &= effect.GatherMediaFiles(this, folder, keepFolder); });
    // Left in place, these entries would make the next gathering reuse names of copies made in
    // this one.
    fGatheredNames.clear();
    return copiedAll;
}

void VexoDoc::MakeUniqueGatheredName(const char* sourcePath, const char* destinationFolder, QK_String& name) {
    // A file that goes into two folders has a copy in each, and each copy needs a name that is free in its folder.
    const QK_Path folder(destinationFolder);
    // A source needed twice in one folder shares a copy: a second sky.png for "out" gets the first
    // one's name back, while "out/audio" gets an entry of its own.
    for (const auto& [source, copy] : fGatheredNames) {
        if (source == sourcePath && QK_Path(copy).Parent() == folder) {
            name = QK_Path(copy).Name();
            return;
        }
    }
    // The added slash gives a bare name such as "sky.png" a separator to split at.
    const QK_String fileName = ("/" + QK_String(sourcePath)).RightAfter('/');
    const QK_Path copy = folder.Child(fileName).RenameOnConflict("_");
    name = copy.Name();
    fGatheredNames.emplace_back(sourcePath, copy);
}

std::vector<QK_Message> VexoDoc::GatherMediaFileDescriptors() {
    std::vector<QK_Message> descriptors;
    for (const auto& layer : Layers())
        layer->GatherMediaFileDescriptors(&descriptors);
    for (const auto& style : fStyles) {
        // The list is flat, so a start and an end node with the style's name bracket its effects.
        // A style without effects still adds the pair.
        AddStyleNode(descriptors, "SStart", *style);
        ForEachEffect(*style, [&](M_ShapeStyle& effect) { effect.GatherMediaFileDescriptors(this, &descriptors); });
        AddStyleNode(descriptors, "SEnd", *style);
    }
    return descriptors;
}

bool VexoDoc::HasUnsupportedMedia(const QK_StringList& extensions) const {
    // With no extensions to look for, no layer is asked and the answer is false.
    return extensions.Count() > 0 &&
           std::ranges::any_of(Layers(), [&](const auto& layer) { return layer->HasUnsupportedMedia(extensions); });
}

bool VexoDoc::ReferencesMediaOutsideDir(const char* folder) const {
    return std::ranges::any_of(Layers(), [=](const auto& layer) { return layer->ReferencesMediaOutsideDir(folder); });
}

QK_StringList VexoDoc::GetFontsUsed() const {
    return Collect(Layers(), &VexoLayer::GetFontsUsed);
}

QK_StringList VexoDoc::GetBrushesUsed() const {
    return Collect(Layers(), &VexoLayer::GetBrushesUsed);
}

QK_StringList VexoDoc::GetSwitchLayerDataFilesUsed() const {
    return Collect(Layers(), &VexoLayer::GetSwitchLayerDataFilesUsed);
}

QK_StringList VexoDoc::GetAllMediaUsed() const {
    return Collect(Layers(), &VexoLayer::GetAllMediaUsed);
}

void VexoDoc::LoadMedia() {
    for (const auto& layer : Layers())
        layer->LoadMedia(this);
}

void VexoDoc::UpdateExternalDependencies(bool force) {
    for (const auto& layer : Layers())
        layer->UpdateExternalDependencies(force);
}

void VexoDoc::MediaModifiedAtPath(const QK_Path& path) {
    for (const auto& layer : Layers())
        layer->MediaModifiedAtPath(path);
}

void VexoDoc::MediaPathChanged(const char* originalPath, const char* newPath) {
    QK_Message message(NOTIFY_MEDIA_PATH_CHANGED);
    message.Set("OriginalPath", originalPath);
    message.Set("NewPath", newPath);
    // No layer is changed here; updating a stored path is left to whoever receives the message.
    Notify(std::move(message));
}

void VexoDoc::ReleaseGPUTextures() {
    for (const auto& layer : Layers())
        layer->ReleaseGPUTextures();
    for (const auto& style : fStyles)
        style->fBrushGLTexture.Release();
}
