#include <mutex>

#include "base/math/numeric.h"
#include "base/text/app_strings.h"
#include "base/thread/qk_stopwatch.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"
#include "engine/layer/mesh3d/zelko_geometry_enumerator.h"
#include "engine/vexo_globals.h"
#include "figure/zlk_geom.h"
#include "figure/zlk_scene.h"
#include "figure/zlk_universe.h"

namespace {

/// Passed on by the figure library; see zlk_geometry_enumerator.h.
constexpr int kFullGeometry = kZlkGeometryShape | kZlkGeometryMaterials | kZlkGeometryTexture | kZlkGeometryNormals;
constexpr int kPreviewGeometry = kZlkGeometryShape | kZlkGeometryMaterials | kZlkGeometryTexture;
constexpr int kUniverseInstancing = 22;
/// A full pose that takes longer than a frame of the edit view makes it show the preview while the user drags.
constexpr float kSlowPoseSeconds = 1.0f / 30;
/// The figure folder setting of a version of the figure program that is not supported.
constexpr const char* kUnsupportedFolder = "/Applications";
/// The line width of materials without a document: one pixel at the default height.
constexpr float kDefaultDocumentHeight = 486;
constexpr float kFigureCreaseAngle = kPiF / 3;

void WarnUser(std::initializer_list<const char*> keys) {
    EngineAlert alert;
    int line = 0;
    for (const char* key : keys)
        alert.fLines[line++] = AppString(key);
    alert.fButtons[0] = AppString("/Strings/OK=OK");
    EngineHost::Current().Alert(alert);
}

/// The box around the vertices of every part.
struct SceneBox : ZlkGeometryEnumerator {
    int Geometry(const char*, const char*, const char*, const char*, const char*, ZlkGeom* geom, const float*,
                 void*) override {
        for (int i = 0; i < geom->NumVertices(); ++i) {
            const ZlkVertex v = geom->Vertex(i);
            fBox.AccumulatePoint(QK_Vector3(v.x, v.y, v.z));
        }
        fPoints += geom->NumVertices();
        return 0;
    }

    QK_BBox fBox;
    int fPoints = 0;
};

/// Where the figure folder is: the setting or, when that is empty, the one that comes with the program.
QK_Path FigureFolder() {
    if (!VexoGlobals::ZelkoAppDir.IsEmpty())
        return VexoGlobals::ZelkoAppDir;
    return QK_Path(EngineHost::Current().SupportFolder("Figures"));
}

}  // namespace

QK_Locker& Mesh3DLayer::ZelkoLock() {
    static QK_Locker* const lock = new QK_Locker;  // "Zelko Lock"; render threads may still use it at exit.
    return *lock;
}

float Mesh3DLayer::FigureEdgeWidth() const {
    return 1 / (fDoc && fDoc->Height() > 0 ? float(fDoc->Height()) : kDefaultDocumentHeight);
}

int Mesh3DLayer::SceneFrame(int layerFrame) const {
    if (!fDoc || !fZelkoScene || !(fDoc->Fps() > 0))
        return layerFrame;
    return RoundToInt(double(layerFrame) * fZelkoScene->FramesPerSecond() / fDoc->Fps());
}

int Mesh3DLayer::ZelkoFrame(int docFrame) {
    const std::lock_guard lock(ZelkoLock());
    return SceneFrame(DocToLayerFrame(docFrame));
}

void Mesh3DLayer::DisposeZelkoScene() {
    const std::lock_guard lock(ZelkoLock());
    fActorGroups.clear();
    fZelkoScene.reset();
    fPreviewMesh.reset();
    fSelectedActorGroup = -1;
    fMeshPosed = false;
}

bool Mesh3DLayer::StartZelkoUniverse() {
    if (fZelkoUniverse)
        return true;
    const QK_Path folder = FigureFolder();
    fZelkoUniverse = ZlkUniverse::Create(folder, kUniverseInstancing);
    if (ZlkPath(folder).DirExists() && fZelkoUniverse->BigBang() == kZlkOk)
        return true;
    fZelkoUniverse.reset();
    return false;
}

bool Mesh3DLayer::ReadZelkoScene() {
    if (fZelkoScene)
        return true;
    fZelkoScene = ZlkScene::Create(fZelkoUniverse.get());
    if (!fZelkoScene)
        return false;
    int status = kZlkCannotRead;
    if (HasFigureSource()) {
        if (fSourceMesh.FileExists())
            status = fZelkoScene->ReadSceneFile(fSourceMesh, 0, 0);
    } else {
        // A lone figure goes into an empty scene.
        status = fZelkoScene->InitEmptyScene();
        if (status == kZlkOk)
            status = fZelkoScene->ReadFigureFile(fSourceMesh);
    }
    fFigureReadError = status == kZlkOk                   ? std::string()
                       : fZelkoScene->LastError().empty() ? std::string("the file cannot be read")
                                                          : fZelkoScene->LastError();
    if (status == kZlkOk)
        return true;
    fZelkoScene.reset();
    return false;
}

void Mesh3DLayer::RunGeometryPass(M_Mesh3D& mesh, bool update, bool preview) {
    ZelkoGeometryEnumerator enumerator(fDoc, this, fZelkoScene.get(), &mesh, update);
    fZelkoScene->EnumerateGeometry(&enumerator, preview ? kPreviewGeometry : kFullGeometry, kZlkAllActors);
}

void Mesh3DLayer::ImportZelkoFile() {
    // The user is told after the lock is released, as an alert waits for the main thread, which may wait for it.
    enum class Warning { kNone, kUnsupported, kNoFolder } warning = Warning::kNone;
    {
        const std::lock_guard lock(ZelkoLock());
        fActorGroups.clear();
        if (VexoGlobals::ZelkoAppDir == kUnsupportedFolder) {
            warning = Warning::kUnsupported;
        } else if (!StartZelkoUniverse()) {
            if (!VexoGlobals::ZelkoBigBangWarning)
                warning = Warning::kNoFolder;
            VexoGlobals::ZelkoBigBangWarning = true;
        } else if (ReadZelkoScene()) {
            BuildZelkoMeshes();
            fSourceModDate = fSourceMesh.ModificationDate();
            AddBodyGroups();
            ApplyHeldOverrides();
        }
    }
    if (warning == Warning::kUnsupported)
        WarnUser({"/Layers/Mesh3DLayer/VersionNotSupported=This version of Zelko is not supported by Zephra Studio."});
    else if (warning == Warning::kNoFolder)
        WarnUser({"/Layers/Mesh3DLayer/ZelkoNotFound1=Error importing Zelko object.",
                  "/Layers/Mesh3DLayer/ZelkoNotFound2=The folder of 3D figures was not found, or holds none.",
                  "/Layers/Mesh3DLayer/ZelkoNotFound3=Please use application preferences to locate the Zelko "
                  "application folder."});
}

void Mesh3DLayer::BuildZelkoMeshes() {
    fMesh.Empty(false);
    fMesh.Material(0)->edgeWidth = FigureEdgeWidth();
    const int layerFrame = CurFrame();
    fLastSceneFrame = layerFrame <= 0 ? 0 : SceneFrame(layerFrame);
    fZelkoScene->SetFrame(float(fLastSceneFrame));
    RunGeometryPass(fMesh, false, false);

    if (!fPreviewMesh)
        fPreviewMesh = std::make_unique<M_Mesh3D>();
    fPreviewMesh->Empty(false);
    fPreviewMesh->Material(0)->edgeWidth = FigureEdgeWidth();
    fZelkoScene->SetPreviewGeometry(true);
    RunGeometryPass(*fPreviewMesh, false, true);
    fZelkoScene->SetPreviewGeometry(false);
    fZelkoScene->QuerySceneHierarchy();

    FitSceneAtRest();
    for (M_Mesh3D* mesh : {&fMesh, fPreviewMesh.get()}) {
        PlaceSceneInBox(*mesh);
        mesh->RebuildEdgeList();
        mesh->RebuildNormals(false);
    }
    f3DOptions.fMaterialEdges = false;
    f3DOptions.fCreaseEdges = false;
    f3DOptions.fCreaseAngle = kFigureCreaseAngle;
}

/// Into a unit box about the origin, as the figures are at rest, so that no key moves the fit: neither those of the
/// frame that the scene is read at, nor those that a save writes into the file, with which the document is opened
/// again. A scene without extent keeps its size.
void Mesh3DLayer::FitSceneAtRest() {
    SceneBox rest;
    fZelkoScene->SetRestPose(true);
    fZelkoScene->EnumerateGeometry(&rest, kZlkGeometryShape, kZlkAllActors);
    fZelkoScene->SetRestPose(false);
    fSceneOffset = rest.fPoints > 0 ? (rest.fBox.fMin + rest.fBox.fMax) * -0.5f : QK_Vector3();
    fSceneScale = rest.fBox.MaxDimension() > kEpsilon ? 1 / rest.fBox.MaxDimension() : 1;
}

void Mesh3DLayer::PlaceSceneInBox(M_Mesh3D& mesh) const {
    for (int i = 0; i < mesh.CountPoints(); ++i)
        mesh.SetPoint(i, (mesh.Point(i) + fSceneOffset) * fSceneScale);
}

/// Each figure gets one group for the whole of it, named after its root part.
void Mesh3DLayer::AddBodyGroups() {
    const QK_String body = AppString("/Layers/Mesh3DLayer/Body=Body");
    const size_t partGroups = fActorGroups.size();
    for (size_t j = 0; j < partGroups; ++j) {
        ZelkoActorGroup& group = *fActorGroups[j];
        if (j >= 1 && group.fFigureName == fActorGroups[j - 1]->fFigureName)
            continue;
        group.UpdateZelkoConnection(fZelkoScene.get());
        const ZlkActor* root = group.Actor();
        if (!root)
            continue;
        while (root->Parent())
            root = root->Parent();
        const QK_String figure = group.fFigureName;
        const int index = CreateZelkoActorGroup(figure, root->InternalName(), body);
        fActorGroups[size_t(index)]->MarkAsRoot();
    }
}

void Mesh3DLayer::UpdateZelkoScene(bool force, bool previewOnly) {
    if (!fZelkoUniverse || !fZelkoScene)
        return;
    const std::lock_guard lock(ZelkoLock());
    const int layerFrame = CurFrame();
    const int frames = fZelkoScene->NumFrames();
    int sceneFrame = layerFrame <= 0 ? 0 : SceneFrame(layerFrame);
    if (sceneFrame >= frames)
        sceneFrame = frames;
    const bool moved =
        sceneFrame != fLastSceneFrame && sceneFrame != RoundToInt(fZelkoScene->CurrentFrame()) && sceneFrame < frames;
    if (!force && !moved && (fMeshPosed || previewOnly))
        return;

    fLastSceneFrame = sceneFrame;
    fZelkoScene->SetFrame(float(sceneFrame));
    fMeshPosed = false;
    if (!previewOnly) {
        QK_Stopwatch watch;
        watch.Start();
        RunGeometryPass(fMesh, true, false);
        fMeshPosed = true;
        fSlowSceneUpdate = watch.ElapsedTime() > kSlowPoseSeconds;
        PlaceSceneInBox(fMesh);
    }
    if (fPreviewMesh) {
        fZelkoScene->SetPreviewGeometry(true);
        RunGeometryPass(*fPreviewMesh, true, true);
        fZelkoScene->SetPreviewGeometry(false);
        PlaceSceneInBox(*fPreviewMesh);
    }
}
