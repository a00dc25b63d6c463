/*
 * Keeps a named set of layers as a list of UUIDs, and turns it into text for a file, an object for
 * a document writer or a listing to read. Whatever adds IDs drops duplicates and then sorts, so
 * the order of adding leaves no trace. Only `Description` looks a layer up again by its UUID.
 */
#include "engine/document/layer_comp.h"

#include "base/io/stream_guards.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

void WriteQuotedLine(QK_IoStream* stream, const char* keyword, const char* text) {
    stream->Indent();
    stream->Write(keyword);
    stream->Space();
    stream->WriteQuoteString(text);
    stream->Newline();
}

}  // namespace

const char* LayerComp::LayerIDAt(int index) const {
    return index >= 0 && index < CountLayers() ? fLayerIDs[index] : nullptr;
}

bool LayerComp::ContainsLayer(const VexoLayer& layer) const {
    return fLayerIDs.Contains(layer.UUID());
}

void LayerComp::AddLayer(const VexoLayer& layer) {
    fLayerIDs.AddIfUnique(layer.UUID());
    fLayerIDs.Sort();
}

void LayerComp::SetLayers(std::span<VexoLayer* const> layers) {
    fLayerIDs.Clear();
    for (const VexoLayer* layer : layers)
        fLayerIDs.AddIfUnique(layer->UUID());
    fLayerIDs.Sort();
}

void LayerComp::RemoveLayer(const VexoLayer& layer) {
    RemoveLayerID(layer.UUID());
}

void LayerComp::RemoveLayerID(const QK_String& uuid) {
    fLayerIDs.RemoveAt(fLayerIDs.IndexOf(uuid));
}

void LayerComp::RemoveLayerIDs(const QK_StringList& uuids) {
    for (const QK_String& uuid : uuids)
        RemoveLayerID(uuid);
}

QK_String LayerComp::Description(const VexoDoc* doc) const {
    QK_String text = "Layer Comp: " + fName + "\n";
    for (const QK_String& uuid : fLayerIDs) {
        text += "Layer ID: " + uuid;
        // A UUID that leads to no layer still gets its line, only without a name, and so does each
        // one when `doc` is null.
        if (const VexoLayer* layer = doc ? doc->LayerByUUID(uuid, true) : nullptr)
            text += QK_String(" - Name: ") + layer->Name();
        text += "\n";
    }
    return text;
}

bool LayerComp::Load(QK_IoStream* stream) {
    fName = "";
    fLayerIDs.Clear();
    QK_String uuid;
    KeywordTable table;
    table.Add("name", fName);
    // Each `layer_id` is read into the same `uuid`, so it must be copied to the list before the
    // next one overwrites it.
    table.Add("layer_id", uuid).AfterRead([&](QK_IoStream*) { fLayerIDs.AddIfUnique(uuid); });
    const bool read = table.ReadBlock(stream, kBraces);
    // The file may hold the IDs in any order. After a failed read, those taken so far stay and are
    // sorted too.
    fLayerIDs.Sort();
    return read;
}

void LayerComp::Save(QK_IoStream* stream) const {
    stream->WriteIndentedLine("### layer comp");
    WriteQuotedLine(stream, "name", fName);
    // The name goes before the opening brace, and only the IDs go inside.
    stream->WriteIndentedLine(kBraces.fOpen);
    stream->PushIndent();
    for (const QK_String& uuid : fLayerIDs)
        WriteQuotedLine(stream, "layer_id", uuid);
    stream->PopIndent();
    stream->WriteIndentedLine(kBraces.fClose);
}

void LayerComp::Save(VexoDocWriter& writer) const {
    const auto writeText = [&writer](QK_String text) { FieldRef(text).Write(writer); };
    writer.StartObject();
    writer.WriteKey("layercomp");
    writeText(fName);
    writer.WriteArray("comp_layer_ids", fLayerIDs, writeText);
    writer.EndObject();
}
