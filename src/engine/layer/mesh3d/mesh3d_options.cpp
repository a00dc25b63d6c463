/*
 * Loads and saves the settings for shading and outlining a 3D model. One keyword table serves the
 * text stream in both directions and the writing of the document object, so a setting is named in
 * a single place.
 */
#include "engine/layer/mesh3d/mesh3d_options.h"

#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"

// Changing a string here alters what both Save methods write and what Load looks for in existing
// files.
KeywordTable Mesh3DOptions::Keywords() {
    KeywordTable table;
    table.Add("3d_shading_mode", fShadingMode);
    table.Add("3d_shading_density", fShadingDensity);
    table.Add("3d_shading_color", fShadingColor);
    table.Add("3d_silhouette_edges", fSilhouetteEdges);
    table.Add("3d_material_edges", fMaterialEdges);
    table.Add("3d_crease_edges", fCreaseEdges);
    table.Add("3d_crease_angle", fCreaseAngle);
    table.Add("3d_edge_extension", fEdgeExtension);
    table.Add("3d_backface_removal", fBackfaceRemoval);
    table.Add("3d_reset_z", fResetZ);
    return table;
}

bool Mesh3DOptions::Load(QK_IoStream* stream) {
    return Keywords().ReadBlock(stream, kSquareBrackets);
}

void Mesh3DOptions::Save(QK_IoStream* stream) {
    Keywords().WriteBlock(stream, kSquareBrackets);
}

void Mesh3DOptions::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("Mesh3DOptions");
    Keywords().WriteMembers(writer);
    writer.EndObject();
}
