#pragma once

#include <vector>

#include "base/text/qk_string.h"

class M_Mesh;
class M_Point;
class QK_IoStream;
class VexoDocReader;
class VexoDocWriter;

/// A named set of a mesh's points.
class M_PointGroup {
public:
    const char* GroupName() const { return fName.Buffer(); }
    int GetNumPoints() const { return static_cast<int>(fPointIDs.size()); }
    M_Point* GetPoint(int index) const;
    const std::vector<int>& PointIDs() const { return fPointIDs; }
    bool ContainsPointID(int pointID) const;
    /// The ID is not checked; the mesh's clean-up deletes a group that names a missing point.
    void AddPointID(int pointID) { fPointIDs.push_back(pointID); }

    /// `pointBase` is added to the point IDs read.
    bool Load(QK_IoStream* stream, int pointBase);
    void Save(QK_IoStream* stream) const;
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer) const;

    M_Mesh* fMesh = nullptr;
    QK_String fName;

private:
    friend class M_Mesh;

    std::vector<int> fPointIDs;
};
