/*
 * Walks a layer and its children to list, gather and test the files they refer to. VisitMedia
 * supplies a layer's own non-empty references, and the queries run over it before they recurse
 * into Children(), so a layer's files come ahead of its children's. Yes-or-no questions share
 * AnyMedia, while the lists fill a container that the caller passes down the tree. A new HSV image
 * or script path also resets what was derived from the old one.
 */
#include "base/text/qk_string_list.h"
#include "engine/engine_host.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/skeleton/skeleton.h"

namespace {

/// Whether `test` holds for a file of the layer's own, or `ask` for a child. All are asked, whatever the answers.
template <class Test, class Ask>
bool AnyMedia(VexoLayer& layer, Test test, Ask ask) {
    bool found = false;
    // `|=` evaluates its right side even when `found` is already true. GatherMediaFiles depends on
    // that: its test does the gathering, so stopping at the first failure would leave later files
    // behind.
    layer.VisitMedia([&](const MediaReference& file) { found |= test(file); });
    for (const auto& child : layer.Children())
        found |= ask(*child);
    return found;
}

}  // namespace

void AddMediaBranchNode(std::vector<QK_Message>* descriptors, const char* nodeType, const VexoLayer& layer) {
    QK_Message& node = descriptors->emplace_back();
    node.Set("NodeType", nodeType);
    node.Set("LayerType", layer.LayerType());
    node.Set("BranchName", layer.Name());
}

const char* VexoLayer::HsvImage(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fHsvImage, access);
}

void VexoLayer::SetHsvImage(const char* path) {
    fHsvImage = QK_Path(path);
    // PreRender loads the image only while the cache is not valid, so a cache left filled would
    // keep the old picture in use.
    fHsvImageCache.Free();
}

const char* VexoLayer::LayerScript(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fLayerScript, access);
}

void VexoLayer::SetLayerScript(const char* path, bool) {
    fLayerScript = QK_Path(path);
    fLayerScriptLoaded = false;
    fLayerScriptFunction = "";
    fMetadata.Set("NewLayerScript", true);
}

void VexoLayer::RunLayerScript() {
    if (!fLayerScript.IsEmpty() && EngineHost::Current().RunLayerScript(*this) && Skeleton())
        Skeleton()->UpdateBoneMatrix(-1);
}

void VexoLayer::VisitMedia(const MediaVisitor& visit) {
    if (!fHsvImage.IsEmpty())
        visit({fHsvImage, MediaReference::kImage, "/Layers/VexoLayer/Images=Images"});
    if (!fLayerScript.IsEmpty())
        visit({fLayerScript, MediaReference::kScript, "/Layers/VexoLayer/Scripts=Scripts"});
}

void VexoLayer::GetAllMediaUsed(QK_StringList* paths) {
    VisitMedia([paths](const MediaReference& file) { paths->AddIfUnique(file.Stored()); });
    for (const auto& child : Children())
        child->GetAllMediaUsed(paths);
}

// The tests report failures, so the outer negation yields true when nothing failed. With two files
// of which the first fails, the second is still gathered and the result is false; a layer without
// files or children gives true.
bool VexoLayer::GatherMediaFiles(const char* folder, const char* skipFolder) {
    return !AnyMedia(
        *this, [&](const MediaReference& file) { return !GatherMediaFile(file, folder, skipFolder, fDoc); },
        [&](VexoLayer& child) { return !child.GatherMediaFiles(folder, skipFolder); });
}

void VexoLayer::GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) {
    if (!descriptors)
        return;
    // Start and end nodes bracket the layer's leaves and its children's nodes, so the flat list
    // keeps the nesting: a layer with one image and an empty child gives LStart, the leaf, LStart,
    // LEnd, LEnd.
    AddMediaBranchNode(descriptors, "LStart", *this);
    VisitMedia([descriptors](const MediaReference& file) { AddMediaLeaf(descriptors, file.Stored()); });
    for (const auto& child : Children())
        child->GatherMediaFileDescriptors(descriptors);
    AddMediaBranchNode(descriptors, "LEnd", *this);
}

bool VexoLayer::IsMissingMedia() {
    return AnyMedia(
        *this, [](const MediaReference& file) { return !file.fPath.FileExists(); },
        [](VexoLayer& child) { return child.IsMissingMedia(); });
}

// The files are looked for while the state is Untested; after that the stored answer is returned,
// whereas IsMissingMedia looks again on each call.
bool VexoLayer::CheckForMissingMedia() {
    if (fMissingMediaState == MediaState::Untested)
        fMissingMediaState = IsMissingMedia() ? MediaState::Missing : MediaState::Complete;
    return fMissingMediaState == MediaState::Missing;
}

void VexoLayer::BuildMissingMediaList(QK_StringList* names) {
    VisitMedia([names](const MediaReference& file) {
        if (!file.fPath.FileExists())
            names->Add(file.fPath.Name());
    });
    for (const auto& child : Children())
        child->BuildMissingMediaList(names);
}

bool VexoLayer::HasUnsupportedMedia(const QK_StringList& extensions) {
    // `extensions` lists the unsupported ones, and a script is never counted, whatever its
    // extension.
    const auto isUnsupported = [&](const MediaReference& file) {
        return file.fKind != MediaReference::kScript && extensions.Contains(file.Stored().Extension());
    };
    return AnyMedia(*this, isUnsupported, [&](VexoLayer& child) { return child.HasUnsupportedMedia(extensions); });
}

bool VexoLayer::MediaModifiedAtPath(const QK_Path& path) {
    return AnyMedia(
        *this, [&](const MediaReference& file) { return file.fPath == path; },
        [&](VexoLayer& child) { return child.MediaModifiedAtPath(path); });
}

bool VexoLayer::ReferencesMediaOutsideDir(const char* folder) {
    return AnyMedia(
        *this, [=](const MediaReference& file) { return !file.fPath.IsInside(folder); },
        [=](VexoLayer& child) { return child.ReferencesMediaOutsideDir(folder); });
}

// Nothing of the layer's own is loaded here, as the HSV image waits for PreRender; the call is
// just handed down the tree.
void VexoLayer::LoadMedia(VexoDoc* doc) {
    for (const auto& child : Children())
        child->LoadMedia(doc);
}

void VexoLayer::UpdateExternalDependencies(bool force) {
    for (const auto& child : Children())
        child->UpdateExternalDependencies(force);
}

void VexoLayer::GetFontsUsed(QK_StringList* names) {
    for (const auto& child : Children())
        child->GetFontsUsed(names);
}

void VexoLayer::GetBrushesUsed(QK_StringList* names) {
    for (const auto& child : Children())
        child->GetBrushesUsed(names);
}

void VexoLayer::GetSwitchLayerDataFilesUsed(QK_StringList* paths) {
    for (const auto& child : Children())
        child->GetSwitchLayerDataFilesUsed(paths);
}
