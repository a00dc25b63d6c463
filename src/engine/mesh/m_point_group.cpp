/*
 * Looks up a group's points, which are held as IDs, so turning one into a point takes the mesh in
 * `fMesh`.
 */
#include "engine/mesh/m_point_group.h"

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

M_Point* M_PointGroup::GetPoint(int index) const {
    if (!CheckIndexOf(fPointIDs, index, "M_PointGroup:Point") || !fMesh)
        return nullptr;
    return fMesh->GetPoint(fPointIDs[index]);
}

bool M_PointGroup::ContainsPointID(int pointID) const {
    return std::ranges::find(fPointIDs, pointID) != fPointIDs.end();
}
