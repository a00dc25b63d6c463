/*
 * Draws one model through a canvas: filled faces, random hatching strokes and outlined edges.
 * Building the painter projects every vertex and refreshes the normals stored in the mesh's faces,
 * which the choice of edges reads later. Hatching and edges go out as two-point polygons in clip
 * space. Faces and edges pass the same thinning by index, and hatching covers just the faces that
 * would be drawn. Strokes and overshoots take their numbers from one generator, so the order of
 * the drawing calls affects how they look.
 */
#include "engine/layer/mesh3d/model_painter.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/model_canvas.h"

namespace {

// A material with alpha 127 and no opacity map hides its faces, while one with 128 is drawn, its
// colour passed on without the alpha.
constexpr int kLeastVisibleAlpha = 128;
// Depth spans in clip space from which DrawPoly considers splitting a face. The smaller one, for
// rendering, lets more faces be split.
constexpr float kViewSplitDepth = 0.3f;
constexpr float kRenderSplitDepth = 0.1f;
/// The shading density at which an unlit corner gets one stroke.
constexpr float kUnitDensity = 50;
// Limits on what a file can ask for.
constexpr int kMostStrokesPerCorner = 200;
constexpr int kWidestLine = 1024;
/// An edge overshoots by at most this many times its own length.
constexpr float kLongestOvershoot = 5;

}  // namespace

// The members are initialized in the order of their declaration: fModel must come before the first
// use of a face normal, and fOptions before fCreaseCosine. The random numbers are seeded from the
// frame, so drawing a frame again with the same calls gives the same strokes, and another frame
// has its own seed.
ModelPainter::ModelPainter(Mesh3DLayer& layer, VexoDoc& doc, ModelCanvas& canvas, const ModelPaintSettings& settings,
                           M_Mesh3D& mesh)
    : fMesh(mesh),
      fOptions(layer.f3DOptions),
      fFromVectorArt(layer.fSourceVectorLayer != nullptr),
      fFigure(layer.IsZelkoLayer()),
      fFigureEdgeWidth(layer.FigureEdgeWidth()),
      fCanvas(canvas),
      fSettings(settings),
      fModel(layer, doc, settings.fToClipSpace, mesh),
      fCreaseCosine(std::cos(fOptions.fCreaseAngle)),
      fRandom(uint32_t(doc.CurFrame()) + 1) {
    for (const auto& material : fMesh.Materials())
        material->UpdateTextures(layer.CurFrame(), settings.fPixelBits);
    if (fOptions.fResetZ)
        canvas.ClearDepths();
    // The winding comes from the projected model, since flipping the layer along one axis swaps
    // the front and back of its faces.
    canvas.SetBackfaceRemoval(fOptions.fBackfaceRemoval, fModel.Clockwise());
    canvas.SetLineWidth(1);
}

ModelPainter::~ModelPainter() {
    // The rasterizer outlives the materials.
    fCanvas.SetImages(nullptr);
}

M_Material3D* ModelPainter::MaterialOf(const M_Face3D& face) const {
    return face.matID >= 0 && face.matID < fMesh.CountMaterials() ? fMesh.Materials()[face.matID].get() : nullptr;
}

// Thinning keeps the first faces of each ten: with fKeptPerCycle at 3, faces 0 to 2 and 10 to 12
// stay. A valid opacity image keeps a face of low alpha, since the image then decides what shows.
const M_Face3D* ModelPainter::ShownFace(int index) const {
    const M_Face3D& face = *fMesh.Face(index);
    const M_Material3D* material = MaterialOf(face);
    const bool seeThrough = material && material->color.a < kLeastVisibleAlpha && !material->opacityImage.IsValid();
    const bool skippedLine = fSettings.fSkipLines && face.numP == 2;
    return IsKept(index) && !seeThrough && !skippedLine && fMesh.HasValidCorners(face) ? &face : nullptr;
}

// Without normals in the mesh, the shaded modes fall back to the plain types. Hatched and
// extruded-edge shading use plain types too, as their effect comes from strokes or from the face
// colour.
PolyType ModelPainter::TypeOfFaces(bool textured) const {
    const int shading = fMesh.CountNormals() > 0 ? fOptions.fShadingMode : SHADING_NONE;
    if (shading == kSmoothShading)
        return textured ? kPolyTextureShaded : kPolyFlatShaded;
    if (shading == SHADING_TOON)
        return textured ? kPolyTextureThreeTone : kPolyFlatThreeTone;
    if (!textured)
        return kPolyFlat;
    return fSettings.fRendering ? kPolyTextureAlphaTest : kPolyTexture;
}

void ModelPainter::DrawFace(int index) {
    const M_Face3D* face = ShownFace(index);
    if (!face)
        return;
    M_Material3D* material = MaterialOf(*face);
    // The optional starts empty, which differs from a null material, so the first face sets the
    // images even if it has no material. Later faces of the same material skip the call.
    if (fImagesOf != material) {
        fImagesOf = material;
        fCanvas.SetImages(material);
    }
    if (!material)
        fCanvas.SetColor(fMesh.DefaultColor());
    else if (fOptions.fShadingMode == SHADING_EXTRUDED_EDGE && face->groupTag == kExtrudedSideGroup)
        fCanvas.SetColor(fOptions.fShadingColor);
    else
        fCanvas.SetColor(material->color);

    const bool lit = fOptions.fShadingMode == SHADING_TOON || fOptions.fShadingMode == kSmoothShading;
    QK_poly poly;
    poly.type = TypeOfFaces(fSettings.fTextures && material && material->textureImage.IsValid() && face->t1 >= 0);
    poly.count = face->numP;
    for (int corner = 0; corner < face->numP; ++corner) {
        QK_polyVertex& vertex = poly.vertices[corner];
        vertex = fModel.Projected(face->Vertex(corner));
        // A corner with no usable texture point keeps the u and v it got from the projected
        // vertex.
        if (const int texel = face->TexturePoint(corner); texel >= 0 && texel < fMesh.CountTexturePoints()) {
            vertex.u = fMesh.TexturePoint(texel).x;
            vertex.v = fMesh.TexturePoint(texel).y;
        }
        if (lit)
            vertex.intensity = fModel.Intensity(*face, corner);
    }
    fCanvas.DrawPoly(poly, fSettings.fRendering ? kRenderSplitDepth : kViewSplitDepth);
}

void ModelPainter::DrawHatching() {
    if (fOptions.fShadingMode != SHADING_HATCHED)
        return;
    fCanvas.SetColor(fOptions.fShadingColor);
    for (int index = 0; index < fMesh.CountFaces(); ++index) {
        const M_Face3D* face = ShownFace(index);
        for (int corner = 0; face && corner < face->numP; ++corner) {
            // The darker the corner, the more strokes. At density 200, an intensity of 0.4 gives
            // 0.6 * 200 / 50 = 2.4, rounded to 2 strokes.
            const float amount = (1 - fModel.Intensity(*face, corner)) * float(fOptions.fShadingDensity) / kUnitDensity;
            for (int strokes = std::min(FloorToInt(amount + 0.5f), kMostStrokesPerCorner); strokes > 0; --strokes)
                DrawRandomStroke(*face);
        }
    }
}

// Picks two points on the border and runs a line along them that may stop short or overshoot. Two
// final draws of 0.25 cover the middle half of the way from a to b; two of 0.75 pass each end by a
// quarter.
void ModelPainter::DrawRandomStroke(const M_Face3D& face) {
    const auto onBorder = [&] {
        const int corner = fRandom.Next() % face.numP;
        const QK_Vector3& start = fModel.Position(face.Vertex(corner));
        return start + (fModel.Position(face.Vertex((corner + 1) % face.numP)) - start) * fRandom.NextUnit();
    };
    const QK_Vector3 a = onBorder();
    const QK_Vector3 b = onBorder();
    const QK_Vector3 from = a + (b - a) * (fRandom.NextUnit() + 0.5f);
    DrawLine(from, b + (a - b) * (fRandom.NextUnit() + 0.5f));
}

void ModelPainter::DrawEdges() {
    for (int index = 0; index < fMesh.CountEdges(); ++index) {
        const M_Edge3D& edge = *fMesh.Edge(index);
        const std::optional<Pen> pen = IsKept(index) && fMesh.IsEdgeValid(edge) ? PenFor(edge) : std::nullopt;
        if (!pen)
            continue;
        // Rounded down before supersampling, so the line measures whole pixels of the final
        // picture. A width of 0.002 at 1080 pixels gives 2, and 4 when supersampled twice.
        const int pixels = std::clamp(FloorToInt(pen->fWidth * fSettings.fPixelsPerLineWidth), 0, kWidestLine);
        fCanvas.SetColor(pen->fMaterial ? pen->fMaterial->edgeColor : fMesh.DefaultEdgeColor());
        fCanvas.SetLineWidth(pixels * fSettings.fSupersampling);
        DrawEdge(edge);
    }
}

float ModelPainter::EdgeWidthOf(const M_Material3D* material) const {
    if (fFigure)
        return fFigureEdgeWidth;
    return material ? material->edgeWidth : fMesh.DefaultEdgeWidth();
}

/// Nothing for an edge that does not show. A pen without a material has the default colour.
std::optional<ModelPainter::Pen> ModelPainter::PenFor(const M_Edge3D& edge) const {
    const M_Face3D& first = *fMesh.Face(edge.face1);
    const M_Material3D* firstMaterial = MaterialOf(first);
    // An edge with one face is an open side and counts as silhouette. It takes that face's
    // material for its colour but the default width.
    if (edge.face2 < 0)
        return fOptions.fSilhouetteEdges && !fFigure ? std::optional(Pen{firstMaterial, EdgeWidthOf(nullptr)})
                                                     : std::nullopt;

    const M_Face3D& second = *fMesh.Face(edge.face2);
    const M_Material3D* secondMaterial = MaterialOf(second);
    if (fOptions.fBackfaceRemoval && first.viewNormal.z < 0 && second.viewNormal.z < 0)
        return std::nullopt;

    // A face with material 0 does not ask for a border itself, though its neighbour across the
    // edge still can.
    const auto wantsBorder = [this](const M_Face3D& face) {
        return face.matID > 0 && MaterialOf(face) && MaterialOf(face)->drawEdges;
    };
    // Faces in one plane turn the same side to the camera. A sliver that a cap's cutter leaves between points almost in
    // line is narrower on the screen than a float's last bit there, and seemed to turn the other way: its long sides
    // drew as lines across the cap.
    const bool coplanar = first.normal == second.normal && first.normal != QK_Vector3();
    // The product is negative when one face turns to the camera and the other away. A face without
    // a view normal gives 0, hence no silhouette.
    const bool silhouette = fOptions.fSilhouetteEdges && !coplanar && first.viewNormal.z * second.viewNormal.z < 0;
    const bool border =
        fOptions.fMaterialEdges && first.matID != second.matID && (wantsBorder(first) || wantsBorder(second));
    // A face without area, as where a lathed curve meets its axis, has no normal and makes no crease.
    const bool crease = fOptions.fCreaseEdges && first.normal != QK_Vector3() && second.normal != QK_Vector3() &&
                        first.normal.Dot(second.normal) < fCreaseCosine;
    if (!silhouette && !border && !crease)
        return std::nullopt;
    // Which pen is used depends on the order of these returns. Vector art takes the first face's
    // material for any edge. Otherwise a border that is not also a silhouette has the second
    // face's colour and the greater width, and the rest get the defaults.
    if (fFromVectorArt)
        return Pen{firstMaterial, EdgeWidthOf(firstMaterial)};
    if (border && !silhouette)
        return Pen{secondMaterial, std::max(EdgeWidthOf(firstMaterial), EdgeWidthOf(secondMaterial))};
    return Pen{nullptr, EdgeWidthOf(nullptr)};
}

void ModelPainter::DrawEdge(const M_Edge3D& edge) {
    const QK_Vector3& start = fModel.Position(edge.vertex1);
    const QK_Vector3& end = fModel.Position(edge.vertex2);
    const float extension = fModel.Bounds().MaxDimension() * fOptions.fEdgeExtension;
    if (!(extension > kEpsilon))
        return DrawLine(start, end);

    // The overshoot is capped by the edge's own length, so tiny edges do not grow long tails. With
    // bounds of 100, an extension of 0.05 and an edge of length 2, the cap is min(10, 5) = 5, and
    // a draw of 0.5 adds 3.125.
    const QK_Vector3 most = (end - start).Norm() * std::min(kLongestOvershoot * (end - start).Mag(), extension);
    const auto overshoot = [&] { return most * (0.25f + 0.75f * fRandom.NextUnit()); };
    // Computed in a statement of its own because C++ leaves the order of evaluating arguments
    // open, and each end needs its own draw in a fixed order.
    const QK_Vector3 beyondEnd = end + overshoot();
    DrawLine(beyondEnd, start - overshoot());
}

// Projects the ends afresh, since strokes and extended edges end at points that are not vertices
// of the mesh.
void ModelPainter::DrawLine(const QK_Vector3& from, const QK_Vector3& to) {
    QK_poly line;
    line.count = 2;
    line.vertices[0] = fModel.Project(from);
    line.vertices[1] = fModel.Project(to);
    fCanvas.Draw(line);
}
