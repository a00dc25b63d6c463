/*
 * Gathers, ahead of the first pass, the layer's transform and the rearmost filled shape at each
 * curve segment, so that IsSeam needs only a comparison.
 */
#include "engine/layer/vector/mesh_rendering.h"

#include <climits>

#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/mesh_support.h"

MeshRendering::MeshRendering(MeshLayer& layer, VexoDoc& doc)
    : fDocFrame(doc.CurFrame()), fLayerID(doc.LayerAbsoluteID(&layer)) {
    M_Mesh& mesh = layer.fMesh;
    mesh.PurgeCurveLengths();
    mesh.CacheProfileCurves(&doc);
    layer.SetCurFrameFromDoc(&doc);
    if (layer.fHostLayer)
        layer.fHostLayer->GetLayerTransform(fDocFrame, &fTransform, &doc);
    else
        layer.GetLayerTransform(layer.CurDocFrame(), &fTransform, &doc);

    for (const auto& curve : mesh.Curves())
        fFirstFills.emplace_back(curve->GetNumPoints(), INT_MAX);
    // Going from the front shape to the rear one, the last write wins. If shapes 5 and 2 both fill
    // up to a segment, 2 remains, so it is a seam for 5 but not for 2. INT_MAX, where nothing
    // fills, is below no ID.
    for (int shapeID = mesh.GetNumShapes() - 1; shapeID >= 0; --shapeID) {
        const M_Shape& shape = *mesh.GetShape(shapeID);
        for (const ShapeEdge& edge : shape.Edges()) {
            if (shape.fHasFill && shape.CurveOf(edge))
                fFirstFills[edge.curveID][edge.segment] = shapeID;
        }
    }
}

bool MeshRendering::IsSeam(const ShapeEdge& edge, int shapeID) const {
    return IsIndexOf(fFirstFills, edge.curveID) && IsIndexOf(fFirstFills[edge.curveID], edge.segment) &&
           fFirstFills[edge.curveID][edge.segment] < shapeID;
}
