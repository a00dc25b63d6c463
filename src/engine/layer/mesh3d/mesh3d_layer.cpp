#include "engine/layer/mesh3d/mesh3d_layer.h"

#include "engine/document/vexo_doc.h"

Mesh3DLayer::Mesh3DLayer() {
    SetLayerParentBone(kBentByAllBones);
    SetScaleCompensation(false);
    ShowConstructionCurves(false);
}

M_Face3D* Mesh3DLayer::PickedFaceByID(int index) const {
    return index >= 0 && index < fMesh.CountFaces() ? fMesh.Face(index) : nullptr;
}

QK_BBox Mesh3DLayer::Bounds(int /*frame*/) {
    QK_BBox box;
    for (int i = 0; i < fMesh.CountPoints(); i++)
        box.AccumulatePoint(fMesh.Point(i));
    return box;
}

void Mesh3DLayer::SetSourceMesh(const char* path, bool /*keepAccess*/) {
    const QK_Path previous = fSourceMesh;
    fSourceMesh = QK_Path(path ? path : "");
    const QK_String extension = fSourceMesh.Extension();
    if (extension == "obj")
        fMesh.ImportOBJ(fSourceMesh);
    else if (extension == "off")
        fMesh.ImportOFF(fSourceMesh);
    ClearMissingMediaTest();
    if (fDoc && previous.Std() != fSourceMesh.Std())
        fDoc->MediaPathChanged(previous, fSourceMesh);
}

const char* Mesh3DLayer::SourceMesh(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fSourceMesh, access);
}

void Mesh3DLayer::VisitMedia(const MediaVisitor& visit) {
    VexoLayer::VisitMedia(visit);
    for (const auto& material : fMesh.Materials()) {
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
    for (const auto& material : fMesh.Materials())
        material->MediaModifiedAtPath(path);
    return VexoLayer::MediaModifiedAtPath(path);
}

bool Mesh3DLayer::ReferencesMediaOutsideDir(const char* folder) {
    return VexoLayer::ReferencesMediaOutsideDir(folder) || (!fSourceMesh.IsEmpty() && !fSourceMesh.IsInside(folder));
}
