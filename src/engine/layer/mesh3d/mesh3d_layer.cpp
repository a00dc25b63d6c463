/*
 * Manages the source file of a model layer, the release of its figure scene and the list of media
 * it uses. SetSourceMesh chooses the reader by the file's extension, and SourceDrawError later
 * works out from what was read why there is nothing to draw. Whether a figure scene is loaded also
 * decides how the material textures are reported, since they then belong to the scene and not to
 * the document.
 */
#include "engine/layer/mesh3d/mesh3d_layer.h"

#include <mutex>

#include "base/io/file_replacement.h"
#include "base/text/app_strings.h"
#include "base/text/qk_string_list.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"
#include "engine/vexo_globals.h"
#include "figure/zlk_scene.h"
#include "figure/zlk_universe.h"

Mesh3DLayer::Mesh3DLayer() {
    SetLayerParentBone(kBentByAllBones);
    SetScaleCompensation(false);
    ShowConstructionCurves(false);
    ZelkoLock();
}

Mesh3DLayer::~Mesh3DLayer() {
    // Released here and not left to the members' own destructors, which run after this body, when
    // the lock has already been let go.
    const std::lock_guard lock(ZelkoLock());
    fZelkoScene.reset();
    fZelkoUniverse.reset();
    fPreviewMesh.reset();
    fActorGroups.clear();
}

M_Face3D* Mesh3DLayer::PickedFaceByID(int index) const {
    // While there is a preview mesh, the index counts its faces and not those of `fMesh`.
    const M_Mesh3D& mesh = fPreviewMesh ? *fPreviewMesh : fMesh;
    // A negative index is reported as out of range by the mesh.
    return index < mesh.CountFaces() ? mesh.Face(index) : nullptr;
}

QK_BBox Mesh3DLayer::Bounds(int /*frame*/) {
    QK_BBox box;
    for (int i = 0; i < fMesh.CountPoints(); i++)
        box.AccumulatePoint(fMesh.Point(i));
    return box;
}

QK_Path Mesh3DLayer::StoryFolderOf(const VexoDoc* doc) {
    if (doc && doc->HasPath())
        return QK_Path(doc->Path()).AbsolutePath().Parent();
    return VexoGlobals::DocumentSearchPath;
}

void Mesh3DLayer::SetSourceMesh(const char* path, bool /*keepAccess*/) {
    // Kept for comparison, as setting the same path again imports an OBJ or OFF file anew but
    // neither drops the scene nor tells the document.
    const QK_Path previous = fSourceMesh;
    fSourceMesh = QK_Path(path ? path : "");
    // A scene read from another file would be written over the new one.
    if (previous.Std() != fSourceMesh.Std())
        DisposeZelkoScene();
    const QK_String extension = fSourceMesh.Extension();
    if (extension == "obj")
        fMesh.ImportOBJ(fSourceMesh, StoryFolderOf(fDoc));
    else if (extension == "off")
        fMesh.ImportOFF(fSourceMesh);
    else if (HasFigureSource())
        ImportZelkoFile();
    ClearMissingMediaTest();
    if (fDoc && previous.Std() != fSourceMesh.Std())
        fDoc->MediaPathChanged(previous, fSourceMesh);
}

const char* Mesh3DLayer::SourceMesh(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fSourceMesh, access);
}

std::string Mesh3DLayer::SourceDrawError() const {
    const QK_String extension = fSourceMesh.Extension();
    const bool figure = HasFigureSource();
    if ((!figure && extension != "obj" && extension != "off") || IsZelkoLayer())
        return {};
    // A model stored in the document stands without its file.
    if (!figure && fMesh.CountFaces() > 0)
        return {};
    // From here on the causes are tested in order: a missing file, then one that cannot be opened,
    // then one that gave nothing to draw.
    if (!fSourceMesh.ItemExists())
        return AppString("/PlixUtils/ImageMissing=The file is missing.");
    if (const char* reason = ClosedFileReason(fSourceMesh))
        return reason;
    if (!figure)
        return "it holds no faces to draw";
    // With neither a scene nor a read error, the figure file was not even tried, which leaves the
    // figures' folder as the cause.
    return fFigureReadError.empty() ? "the folder of 3D figures was not found, or holds none" : fFigureReadError;
}

void Mesh3DLayer::VisitMedia(const MediaVisitor& visit) {
    VexoLayer::VisitMedia(visit);
    // The textures of a figure scene are the scene's, and come from its file each time it is read.
    if (!IsZelkoLayer())
        VisitMaterialMedia(visit);
}

void Mesh3DLayer::GetAllMediaUsed(QK_StringList* paths) {
    VexoLayer::GetAllMediaUsed(paths);
    // The reverse of the test in VisitMedia: the textures of a figure scene, passed over there,
    // are added here.
    if (IsZelkoLayer()) {
        VisitMaterialMedia([paths](const MediaReference& file) { paths->AddIfUnique(file.Stored()); });
    }
}

void Mesh3DLayer::GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) {
    if (!descriptors)
        return;
    AddMediaBranchNode(descriptors, "LStart", *this);
    const auto leaf = [descriptors](const MediaReference& file) { AddMediaLeaf(descriptors, file.Stored()); };
    // The base class's version is named outright, because this class's own would visit the
    // materials of an OBJ or OFF model, and the call below would then list them twice.
    VexoLayer::VisitMedia(leaf);
    if (!fSourceMesh.IsEmpty())
        AddMediaLeaf(descriptors, fSourceMesh);
    VisitMaterialMedia(leaf);
    AddMediaBranchNode(descriptors, "LEnd", *this);
}

void Mesh3DLayer::VisitMaterialMedia(const MediaVisitor& visit) {
    for (const auto& material : fMesh.Materials()) {
        // A material with both a texture and an opacity map gives two visits, and a file shared by
        // two materials is visited for each; visitors that want it once must sort that out, as
        // GetAllMediaUsed does with AddIfUnique.
        for (QK_Path* path : {&material->GetTexturePath(), &material->GetOpacityPath()}) {
            if (path->IsEmpty())
                continue;
            if (path->Supertype() == "video")
                visit({*path, MediaReference::kMovie, "/Layers/Mesh3DLayer/Movies=Movies"});
            else
                visit({*path, MediaReference::kImage, "/Layers/Mesh3DLayer/Images=Images"});
        }
    }
}

bool Mesh3DLayer::MediaModifiedAtPath(const QK_Path& path) {
    // All materials are told, without stopping at the first, as several may use the same file.
    for (const auto& material : fMesh.Materials())
        material->MediaModifiedAtPath(path);
    return VexoLayer::MediaModifiedAtPath(path);
}

bool Mesh3DLayer::ReferencesMediaOutsideDir(const char* folder) {
    // A layer without a source file has nothing outside the folder, so the empty path is ruled out
    // before the test.
    return VexoLayer::ReferencesMediaOutsideDir(folder) || (!fSourceMesh.IsEmpty() && !fSourceMesh.IsInside(folder));
}
