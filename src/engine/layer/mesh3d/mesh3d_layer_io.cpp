#include "base/io/qk_io_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"

namespace {

/// Older documents rely on the OBJ file for the model, and know no scale compensation.
constexpr int kFirstVersionWithStoredModel = 20;

bool SkipBool(QK_IoStream* stream) {
    bool ignored = false;
    return FieldRef(ignored).Read(stream);
}

}  // namespace

const char* Mesh3DLayer::BasePath(const QK_IoStream* stream) const {
    if (stream->IsDiskFile())
        return stream->Pathname();
    return fDoc ? fDoc->Path() : "";
}

void Mesh3DLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### mesh3d layer values");
    table.Add("external_model", fSourceMesh);
    table.AddCustom(
        "3d_options", [this](QK_IoStream* stream) { return f3DOptions.Load(stream); },
        [this](QK_IoStream* stream) {
            stream->WriteIndentedLine("3d_options ");
            f3DOptions.Save(stream);
        });
    table.Add("edge_offset", fEdgeOffset);
    table.AddCustom("reset_z", SkipBool, nullptr);
    table.AddBlock(
        "mesh", [this](QK_IoStream* stream) { return fMesh.Load(stream, BasePath(stream)); },
        [this](QK_IoStream* stream) { fMesh.Save(stream, true, BasePath(stream)); });
}

bool Mesh3DLayer::Load(QK_IoStream* stream) {
    fSourceMesh = "";
    if (!VexoLayer::Load(stream))
        return false;
    if (stream->Version() >= kFirstVersionWithStoredModel)
        return true;
    SetScaleCompensation(false);
    if (fSourceMesh.Extension() == "obj") {
        LocateMedia(stream, fSourceMesh);
        SetSourceMesh(fSourceMesh, true);
    }
    return true;
}

void Mesh3DLayer::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("Mesh3DLayer");
    SaveGenerics(writer);
    writer.Write("external_model", SourceMesh());
    writer.WriteKey("3d_options");
    f3DOptions.Save(writer);
    writer.Write("edge_offset", fEdgeOffset);
    writer.EndObject();
}
