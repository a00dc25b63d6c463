// The JSON forms of a mesh and its parts.

#include "engine/io/field_ref.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/mesh/m_mesh.h"

namespace {

// `Value` is deduced without const, so `FieldRef` gets a modifiable copy even when a const `Save`
// passes its member.
template <class Value>
void WriteMember(VexoDocWriter& writer, const char* key, Value value) {
    writer.WriteKey(key);
    FieldRef(value).Write(writer);
}

void WriteChannel(VexoDocWriter& writer, const char* key, AnimChannel& channel) {
    writer.WriteKey(key);
    channel.Save(writer);
}

}  // namespace

// Not const, because `WriteChannel` takes its channels by modifiable reference. Each curve through
// the point becomes one object in the "curves" array.
void M_Point::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("M_Point");
    WriteChannel(writer, "position", fAnimPos);
    WriteChannel(writer, "width", fWidth);
    WriteMember(writer, "parent", fParent);
    WriteMember(writer, "selected", fSelected);
    WriteChannel(writer, "color", fColor);
    WriteChannel(writer, "color_strength", fColorStrength);
    writer.WriteArray("curves", fMemberships, [&](const CurveMembership& membership) {
        writer.StartObject();
        WriteMember(writer, "curve", membership.curveID);
        WriteMember(writer, "curve_points", membership.position);
        writer.EndObject();
    });
    writer.EndObject();
}

void M_PointGroup::Save(VexoDocWriter& writer) const {
    writer.WriteTypeTagObject("M_PointGroup");
}

void M_Curve::Save(VexoDocWriter& writer) const {
    writer.WriteTypeTagObject("M_Curve");
}

// The type tag is all that this form holds; edges, flags and style go through the `Save` that
// takes a stream.
void M_Shape::Save(VexoDocWriter& writer) const {
    writer.WriteTypeTagObject("M_Shape");
}

// Writes one setting of the mesh itself; points, curves and shapes are not listed here.
void M_Mesh::Save(VexoDocWriter& writer) const {
    writer.StartTypedObject("M_Mesh");
    WriteMember(writer, "curve_interpretation", fCurveInterpretation);
    writer.EndObject();
}
