#pragma once

#include <utility>
#include <vector>

class GroupLayer;
class VexoDoc;
class VexoLayer;

/// The orders in which a document and each of its groups draw their layers, as they were when it was taken, to be put
/// back or compared.
class DrawingOrders {
public:
    explicit DrawingOrders(VexoDoc& doc);

    /// Whether the orders are decided at the frame the document is at now.
    bool AreDecided() const;
    void Restore() const;
    bool operator==(const DrawingOrders& other) const {
        return fTopLevel == other.fTopLevel && fGroups == other.fGroups;
    }

private:
    VexoDoc* fDoc;
    std::vector<VexoLayer*> fTopLevel;
    std::vector<std::pair<GroupLayer*, std::vector<VexoLayer*>>> fGroups;
};
