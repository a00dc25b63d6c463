/*
 * Copies each geometry handed to Geometry into one shared mesh as points, texture points, normals,
 * materials and faces, or in update mode overwrites points and normals that are already there. A
 * part numbers its vertices, texture vertices and materials from zero, while the mesh holds the
 * parts end to end, so running bases shift the indices. AddFaces reads the bases, so they advance
 * only once a part's faces are in. Update mode finds a part by the vertex base alone, and
 * therefore needs the parts in the order, and with the vertex counts, of the build.
 */
#include "engine/layer/mesh3d/zelko_geometry_enumerator.h"

#include "base/math/numeric.h"
#include "base/text/app_strings.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "figure/zlk_geom.h"
#include "figure/zlk_material.h"
#include "figure/zlk_scene.h"

namespace {

constexpr int kFewestCornersOfFace = 3;
constexpr int kCornersOfLine = 2;

rgb_color ColorOf(const ZlkMaterial* material, int type, float alpha) {
    float rgb[3] = {};
    ZlkMaterialGetColor(material, type, &rgb[0], &rgb[1], &rgb[2]);
    return {RoundToByte(rgb[0] * 255), RoundToByte(rgb[1] * 255), RoundToByte(rgb[2] * 255), RoundToByte(alpha * 255)};
}

}  // namespace

// Materials that the mesh already holds are allowed for, but the vertex and texture bases start at
// 0, so a build expects a mesh without points or texture points.
ZelkoGeometryEnumerator::ZelkoGeometryEnumerator(VexoDoc* doc, Mesh3DLayer* layer, ZlkScene* scene, M_Mesh3D* mesh,
                                                 bool update)
    : fDoc(doc), fLayer(layer), fScene(scene), fMesh(mesh), fUpdate(update), fMaterialBase(mesh->CountMaterials()) {}

int ZelkoGeometryEnumerator::Geometry(const char* internalName, const char* partName, const char*, const char*,
                                      const char* figureName, ZlkGeom* geom, const float* normals, void*) {
    const int group = fLayer->CreateZelkoActorGroup(figureName, internalName, partName);
    if (fUpdate) {
        // Vertices beyond the end of the mesh are skipped. With a base of 100, 120 points in the
        // mesh and a part of 30 vertices, 20 are written, and the base still moves on to 130.
        for (int i = 0; i < geom->NumVertices() && fVertexBase + i < fMesh->CountPoints(); ++i) {
            const ZlkVertex v = geom->Vertex(i);
            fMesh->SetPoint(fVertexBase + i, QK_Vector3(v.x, v.y, v.z));
            if (normals && fVertexBase + i < fMesh->CountNormals()) {
                const float* n = normals + size_t(i) * 3;
                fMesh->SetNormal(fVertexBase + i, QK_Vector3(n[0], n[1], n[2]));
            }
        }
        fVertexBase += geom->NumVertices();
        return 0;
    }

    AddMaterials(*geom);
    for (int i = 0; i < geom->NumVertices(); ++i) {
        const ZlkVertex v = geom->Vertex(i);
        fMesh->AddPoint(QK_Vector3(v.x, v.y, v.z));
    }
    const ZlkTexGeom* texture = geom->TexGeom();
    for (int i = 0; texture && i < texture->NumTexVertices(); ++i) {
        const ZlkTexVertex uv = texture->TexVertex(i);
        // The vertical texture coordinate is flipped, so that 0.25 is stored as 0.75.
        fMesh->AddTexturePoint(QK_Vector2(uv.u, 1 - uv.v));
    }
    // The normals stay in step with the vertices, so that a vertex's index is also its normal's.
    for (int i = 0; normals && i < geom->NumVertices(); ++i)
        fMesh->AddNormal(QK_Vector3(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]));
    AddFaces(*geom, group, normals != nullptr);

    // After a part of 8 vertices, vertex 3 of the next part is point 11 of the mesh.
    fVertexBase += geom->NumVertices();
    if (texture && texture->NumTexVertices() > 0)
        fTextureBase += texture->NumTexVertices();
    fMaterialBase += geom->NumMaterials();
    return 0;
}

// Adds one material for each source material, in the same order, because the faces find theirs by
// position from the material base.
void ZelkoGeometryEnumerator::AddMaterials(const ZlkGeom& geom) {
    for (int i = 0; i < geom.NumMaterials(); ++i) {
        const ZlkMaterial* source = geom.Material(i);
        auto material = std::make_unique<M_Material3D>();
        material->edgeWidth = fLayer->FigureEdgeWidth();
        material->name = ZlkMaterialGetName(source, true);
        material->drawEdges = false;
        float transparency[3] = {};
        ZlkMaterialGetTransparency(source, transparency);
        // The middle one of the three transparency values sets the alpha: 0.25 gives an opacity of
        // 0.75.
        material->color = ColorOf(source, kZlkSurfaceColor, 1 - transparency[1]);
        const rgb_color edge = ColorOf(source, kZlkEdgeColor, 1);
        // Only red, green and blue come from the figure; the alpha that a new material starts with
        // is kept.
        material->edgeColor = {edge.r, edge.g, edge.b, material->edgeColor.a};
        ZlkPath path;
        const int texture = ZlkMaterialGetTextureIndex(source, kZlkSurfaceTexture);
        // A negative index or a lookup that does not return 0 leaves the material without this
        // path.
        if (texture >= 0 && fScene->GetTexturePath(0, texture, &path) == 0)
            material->SetTexturePath(path.Text());
        const int opacity = ZlkMaterialGetTextureIndex(source, kZlkTransparencyMap);
        if (opacity >= 0 && fScene->GetTexturePath(0, opacity, &path) == 0)
            material->SetOpacityPath(path.Text());
        fMesh->AddMaterial(std::move(material));
    }
}

void ZelkoGeometryEnumerator::AddFaces(const ZlkGeom& geom, int group, bool withNormals) {
    const ZlkTexGeom* texture = geom.TexGeom();
    for (int i = 0; i < geom.NumPolygons(); ++i) {
        const ZlkPolygon* polygon = geom.Polygon(i);
        if (!polygon || (polygon->flags & kZlkPolygonHidden) || polygon->kind == kZlkPolygonGuide ||
            polygon->cornerCount < kFewestCornersOfFace)
            continue;
        const bool line = polygon->kind == kZlkPolygonLine;
        const ZlkTexPolygon* texturePolygon =
            texture && i < texture->NumTexPolygons() ? texture->TexPolygon(i) : nullptr;
        // A texture polygon with too few corners is ignored, and the face is then added without
        // texture points.
        if (texturePolygon && texturePolygon->cornerCount < kFewestCornersOfFace)
            texturePolygon = nullptr;

        M_Face3D face;
        face.matID = polygon->material + fMaterialBase;
        face.groupTag = group;
        int64_t textureCorner = texturePolygon ? texturePolygon->firstCorner : 0;
        // Corners past kMaxCorners are dropped. A line goes back to one corner after each segment,
        // so it runs through all of its corners.
        for (int64_t k = 0; k < polygon->cornerCount && face.numP < M_Face3D::kMaxCorners; ++k) {
            const int vertex = geom.CornerVertex(polygon->firstCorner + k);
            face.*M_Face3D::kVertices[size_t(face.numP)] = fVertexBase + vertex;
            if (texturePolygon) {
                face.*M_Face3D::kTexturePoints[size_t(face.numP)] =
                    texture->CornerTexVertex(textureCorner) + fTextureBase;
                // Stays on the last texture corner when the texture polygon is the shorter one:
                // with 3 texture corners for 4 corners, the fourth uses the third's texture vertex
                // again.
                if (textureCorner < texturePolygon->firstCorner + texturePolygon->cornerCount - 1)
                    ++textureCorner;
            }
            if (withNormals)
                face.*M_Face3D::kNormals[size_t(face.numP)] = fVertexBase + vertex;
            ++face.numP;
            // A line becomes a chain of two-corner faces that share their ends: corners a, b, c, d
            // give ab, bc and cd. The next segment starts from a fresh face, so nothing but the
            // shared corner, material and group carries over.
            if (line && face.numP == kCornersOfLine) {
                AddFace(face, true);
                M_Face3D next;
                next.matID = face.matID;
                next.groupTag = face.groupTag;
                next.p1 = face.p2;
                next.n1 = face.n2;
                next.t1 = face.t2;
                next.numP = 1;
                face = next;
            }
        }
        AddFace(face, line);
    }
}

// Lets through triangles, faces with the full number of corners and line segments. This also drops
// the single corner that is left over when the chain of a line ends.
void ZelkoGeometryEnumerator::AddFace(M_Face3D& face, bool line) {
    if (face.numP == kFewestCornersOfFace || face.numP == M_Face3D::kMaxCorners ||
        (line && face.numP == kCornersOfLine))
        fMesh->AddFace(face);
}
