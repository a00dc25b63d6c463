// Named groups of points.

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

QK_String WithoutQuotes(QK_String name) {
    name.Trim('"');
    return name;
}

}  // namespace

int M_Mesh::FindGroup(const QK_String& name) const {
    for (int groupID = 0; groupID < GetNumGroups(); ++groupID) {
        if (fGroups[groupID]->fName == name)
            return groupID;
    }
    return -1;
}

// The group is made from the points selected at the moment, in ascending ID order. With nothing
// selected no group is stored, and an existing one of that name stays as it was.
void M_Mesh::AddGroup(const char* name) {
    auto group = std::make_unique<M_PointGroup>();
    group->fMesh = this;
    group->fName = WithoutQuotes(name);
    for (int pointID = 0; pointID < GetNumPoints(); ++pointID) {
        if (fPoints[pointID]->fSelected)
            group->AddPointID(pointID);
    }
    if (group->GetNumPoints() == 0)
        return;
    // A namesake is replaced in its own slot, so the IDs of the other groups do not change.
    if (const int namesake = FindGroup(group->fName); namesake >= 0)
        fGroups[namesake] = std::move(group);
    else
        fGroups.push_back(std::move(group));
}

void M_Mesh::SelectGroup(int groupID) {
    if (!CheckIndexOf(fGroups, groupID, "M_Mesh:SelectGroup"))
        return;
    for (const int pointID : fGroups[groupID]->PointIDs()) {
        // IDs that no longer index a point are skipped. Points selected before stay selected.
        if (IsIndexOf(fPoints, pointID))
            fPoints[pointID]->fSelected = true;
    }
}

void M_Mesh::SelectGroup(const char* name) {
    if (const int groupID = FindGroup(name); groupID >= 0)
        SelectGroup(groupID);
}

void M_Mesh::DeleteGroup(int groupID) {
    // Later groups move down by one: after deleting group 1 of 4, the former 2 and 3 are 1 and 2.
    if (CheckIndexOf(fGroups, groupID, "M_Mesh:DeleteGroup"))
        fGroups.erase(fGroups.begin() + groupID);
}

void M_Mesh::DeleteGroup(const char* name) {
    if (const int groupID = FindGroup(WithoutQuotes(name)); groupID >= 0)
        DeleteGroup(groupID);
}
