// The text of a curve.

#include <algorithm>

#include "base/io/qk_io_stream.h"
#include "base/io/stream_guards.h"
#include "engine/io/record_io.h"
#include "engine/mesh/layer_directory.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/mesh_format.h"

namespace {

void TransferProfileLink(RecordIo& io, int& layerID, QK_String& layerUUID, int& curveID, int& repeat) {
    io.Line({io.Since(kVersionLinksByUUID) ? FieldRef(layerUUID) : FieldRef(layerID), curveID, repeat});
}

}  // namespace

bool M_Curve::Load(QK_IoStream* stream, int pointBase) {
    int count = 0;
    if (!stream->ReadCount(&count) || !stream->Read(&fClosed))
        return false;
    RecordIo io = RecordIo::Reading(stream);
    SetProfileCurve(nullptr, nullptr, nullptr);
    fProfileRepeat = kDefaultProfileRepeat;
    if (io.Since(kVersionCurveProfiles))
        TransferProfileLink(io, fProfileLayerID, fProfileLayerUUID, fProfileCurveID, fProfileRepeat);

    fNodes.clear();
    // The count fits the rest of the file, but a damaged one could still claim far more nodes than it holds.
    constexpr int kNodesReservedAtMost = 4096;
    fNodes.reserve(std::min(count, kNodesReservedAtMost));
    PurgeLength();
    for (int position = 0; position < count && io.Ok(); ++position) {
        Node& node = fNodes.emplace_back(Node{-1, true, NewCurvature()});
        io.Line(node.pointID, node.segmentOn);
        io.Channel(*node.curvature);
        node.pointID = RebasedID(node.pointID, pointBase);
    }
    if (io.Since(kVersionCurveProfiles)) {
        io.Channel(fStartPercent);
        io.Channel(fEndPercent);
    }
    return io.Ok();
}

/// Brings the stored names of the profile's layer up to date. False when the document no longer has that layer.
bool M_Curve::RefreshProfileLayerIDs(const LayerDirectory& layers) {
    if (fProfileCurveID < 0 || !fProfileLayer)
        return true;
    VexoLayer* layer = layers.LinkedLayer(fProfileLayer, fProfileLayerUUID);
    if (!layer)
        return false;
    fProfileLayer = layer;
    fProfileLayerID = layers.LayerAbsoluteID(layer);
    fProfileLayerUUID = layers.UUIDOf(layer);
    return true;
}

void M_Curve::Save(QK_IoStream* stream) {
    RecordIo io = RecordIo::Writing(stream);
    stream->WriteIndentedLine(GetNumPoints(), fClosed);

    // The ID of a layer that has gone would lead to some other layer's curve.
    const LayerDirectory* layers = stream->Context<LayerDirectory>();
    const bool linked = !layers || RefreshProfileLayerIDs(*layers);
    int layerID = linked ? fProfileLayerID : -1;
    int curveID = linked ? fProfileCurveID : -1;
    TransferProfileLink(io, layerID, fProfileLayerUUID, curveID, fProfileRepeat);

    ScopedIndent indent(*stream);
    for (Node& node : fNodes) {
        io.Line(node.pointID, node.segmentOn);
        io.Channel(*node.curvature);
    }
    io.Channel(fStartPercent);
    io.Channel(fEndPercent);
}
