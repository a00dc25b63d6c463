#pragma once

#include <span>

#include "base/text/qk_string_list.h"

class QK_IoStream;
class VexoDoc;
class VexoDocReader;
class VexoDocWriter;
class VexoLayer;

/// A named set of layers that is shown or hidden in one step. It holds their UUIDs, so it outlives them safely.
class LayerComp {
public:
    const char* Name() const { return fName; }
    void SetName(const QK_String& name) { fName = name; }

    int CountLayers() const { return fLayerIDs.Count(); }
    /// In sorted order; null when out of range.
    const char* LayerIDAt(int index) const;
    bool ContainsLayer(const VexoLayer& layer) const;
    bool ContainsLayerID(const QK_String& uuid) const { return fLayerIDs.Contains(uuid); }

    void AddLayer(const VexoLayer& layer);
    void SetLayers(std::span<VexoLayer* const> layers);
    void RemoveLayer(const VexoLayer& layer);
    void RemoveLayerID(const QK_String& uuid);
    void RemoveLayerIDs(const QK_StringList& uuids);
    void RemoveAllLayers() { fLayerIDs.Clear(); }

    /// `doc` (may be null) supplies the layers' names.
    QK_String Description(const VexoDoc* doc) const;

    bool Load(QK_IoStream* stream);
    void Save(QK_IoStream* stream) const;
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer) const;

private:
    QK_String fName;
    QK_StringList fLayerIDs;
};
