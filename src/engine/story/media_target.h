#pragma once

#include <memory>
#include <optional>

class GroupLayer;
class VexoDoc;
class VexoLayer;

/// The place in a document, and the moment, at which imported layers go in.
struct MediaTarget {
    /// The selected panel or else the page or, without `toPage`, the selected group. Nothing when there is none.
    static std::optional<MediaTarget> Find(VexoDoc& doc, bool toPage);
    static MediaTarget InPanel(VexoDoc& doc, VexoLayer& panel);

    /// Puts the layer on top, in the middle of the panel if that is the target. It starts `delay` frames from now.
    VexoLayer* Add(std::unique_ptr<VexoLayer> layer, int delay = 0) const;

    VexoDoc& fDoc;
    GroupLayer& fGroup;
    bool fIsPanel;
    int fStartFrame;
};
