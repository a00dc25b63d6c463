// The mesh's lists: access, ownership, names and caches.

#include "engine/mesh/m_mesh.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "engine/engine_destruction_hook.h"
#include "engine/mesh/mesh_support.h"
#include "engine/vexo_globals.h"

namespace {

template <class Item, class Deleter>
Item* ItemAt(const std::vector<std::unique_ptr<Item, Deleter>>& list, int index, const char* operation) {
    return CheckIndexOf(list, index, operation) ? list[index].get() : nullptr;
}

/// From the end, because builders ask about what they have just added.
template <class Item, class Deleter>
int IndexOf(const std::vector<std::unique_ptr<Item, Deleter>>& list, const Item* item) {
    // A null item starts at -1, so the loop is skipped and -1 comes back, as it does when the
    // search runs off the front.
    int index = item ? CountOf(list) - 1 : -1;
    while (index >= 0 && list[index].get() != item)
        --index;
    return index;
}

/// New shapes go on getting the style of `shape`, which is about to be deleted, if they have been getting it so far.
void PreserveNewShapeStyle(M_Shape& shape) {
    if (VexoGlobals::NewShapeProperties != &shape)
        return;
    // The fallback is made once, on first need, and reused. It is held globally and so outlives
    // the mesh; without the switch NewShapeProperties would go on pointing to the deleted shape.
    auto& fallback = VexoGlobals::NewShapePropertiesWhenNULL;
    if (!fallback)
        fallback = std::make_shared<M_Shape>(0);
    fallback->CopyStyleProperties(&shape);
    VexoGlobals::NewShapeProperties = fallback.get();
}

}  // namespace

// The global setting is read once, here; changing it later leaves this mesh as it is.
M_Mesh::M_Mesh() : fCurveInterpretation(VexoGlobals::CurveInterpretation) {}

M_Mesh::~M_Mesh() {
    ReportDestruction(this);
    Empty();
}

void M_Mesh::Empty() {
    // Shapes go through RemoveShapesIf rather than clear, so that the style for new shapes is
    // rescued here and on destruction too.
    RemoveShapesIf([](const M_Shape&) { return true; });
    fGroups.clear();
    fCurves.clear();
    fPoints.clear();
}

M_Point* M_Mesh::GetPoint(int pointID) const {
    return ItemAt(fPoints, pointID, "M_Mesh:Point");
}

M_Curve* M_Mesh::GetCurve(int curveID) const {
    return ItemAt(fCurves, curveID, "M_Mesh:Curve");
}

M_Shape* M_Mesh::GetShape(int shapeID) const {
    return ItemAt(fShapes, shapeID, "M_Mesh:Shape");
}

M_PointGroup* M_Mesh::GetGroup(int groupID) const {
    return ItemAt(fGroups, groupID, "M_Mesh:Group");
}

M_Shape* M_Mesh::GetShape(const char* name) const {
    // Names need not be unique. The search runs from the back, so the rearmost shape of that name
    // is returned.
    const auto found = std::ranges::find_if(fShapes, [&](const auto& shape) { return shape->fName == name; });
    return found == fShapes.end() ? nullptr : found->get();
}

int M_Mesh::GetNumVisiblePoints() const {
    return static_cast<int>(std::ranges::count(fPoints, false, &M_Point::fHidden));
}

M_Point* M_Mesh::GetVisiblePoint(int index) const {
    int seen = 0;
    for (const auto& point : fPoints) {
        // The counter advances on visible points only: with the second of three points hidden,
        // index 1 gives the third. A negative or too large index matches nothing and ends in null.
        if (!point->fHidden && seen++ == index)
            return point.get();
    }
    return nullptr;
}

int M_Mesh::GetPointID(const M_Point* point) const {
    return IndexOf(fPoints, point);
}

int M_Mesh::GetCurveID(const M_Curve* curve) const {
    return IndexOf(fCurves, curve);
}

int M_Mesh::GetShapeID(const M_Shape* shape) const {
    return IndexOf(fShapes, shape);
}

int M_Mesh::GetGroupID(const M_PointGroup* group) const {
    return IndexOf(fGroups, group);
}

// The curve starts without nodes, so the caller has to insert at least two points before the next
// clean-up, which removes shorter curves. The pointer stays good while the list grows, since the
// list holds owning pointers.
M_Curve* M_Mesh::AddCurve() {
    M_Curve* curve = fCurves.emplace_back(std::make_unique<M_Curve>()).get();
    curve->fMesh = this;
    return curve;
}

M_Shape* M_Mesh::AddShape(std::unique_ptr<M_Shape> shape) {
    // With three shapes in the mesh the first name tried is S4, then S5 if that is taken. The
    // shape joins the list only at the end, so the search by name cannot find the shape itself and
    // loop on.
    if (VexoGlobals::AutoNaming && shape->fName.IsEmpty()) {
        int number = GetNumShapes();
        do {
            shape->fName = QK_String::StringWithFormat("S%d", ++number);
        } while (GetShape(shape->Name()));
    }
    shape->fMesh = this;
    shape->EdgesChanged();
    return fShapes.emplace_back(std::move(shape)).get();
}

// The predicate runs while the list is being compacted, so it should judge by the shape it is
// given and not look into fShapes. The style is copied while the shape still exists.
void M_Mesh::RemoveShapesIf(const std::function<bool(const M_Shape&)>& shouldGo) {
    std::erase_if(fShapes, [&](const auto& shape) {
        const bool goes = shouldGo(*shape);
        if (goes)
            PreserveNewShapeStyle(*shape);
        return goes;
    });
}

void M_Mesh::IncrementShapeNames() {
    std::unordered_map<std::string, int> usesBehind;
    for (const auto& shape : fShapes)
        ++usesBehind[shape->fName.Std()];
    for (int shapeID = GetNumShapes() - 1; shapeID > 0; --shapeID) {
        const std::string name = fShapes[shapeID]->fName.Std();
        // The value taken counts this shape and those of the same name behind it; the decrement
        // then leaves only those behind. Three shapes called A become, from the back, A, A 2 and A
        // 3. A count of 1 means that none behind shares the name.
        int number = usesBehind[name]--;
        if (name.empty() || number == 1)
            continue;
        const auto candidate = [&] { return name + ' ' + std::to_string(number); };
        // Steps over numbered names that shapes further back already have. Looking up an unknown
        // name just adds a zero count.
        while (usesBehind[candidate()] > 0)
            ++number;
        fShapes[shapeID]->fName = QK_String(candidate());
    }
}

// Only appends, so the memberships of this curve must not be there already. A point that the curve
// meets twice gets two entries, one for each position.
void M_Mesh::LinkPointsTo(int curveID) {
    const M_Curve& curve = *fCurves[curveID];
    for (int position = 0; position < curve.GetNumPoints(); ++position)
        curve.GetPoint(position)->fMemberships.push_back({curveID, position});
}

void M_Mesh::RelinkCurvesAndPoints() {
    // All points are cleared before any curve is linked, because a point can lie on several curves
    // and clearing later would lose entries just made.
    for (const auto& point : fPoints)
        point->fMemberships.clear();
    for (int curveID = 0; curveID < GetNumCurves(); ++curveID)
        LinkPointsTo(curveID);
}

void M_Mesh::DropPointCaches() {
    for (const auto& shape : fShapes)
        shape->fCachedPoints.clear();
}

// For changes that leave the number of segments alone, such as moved points, which IsMeasured
// cannot tell from the count.
void M_Mesh::PurgeCurveLengths() {
    for (const auto& curve : fCurves)
        curve->PurgeLength();
}

// GetProfileCurve gives null without a directory, during undo or redo, and for a closed profile,
// so in those cases the cached pointer is cleared.
void M_Mesh::CacheProfileCurves(const LayerDirectory* layers) {
    for (const auto& curve : fCurves)
        curve->fCachedProfileCurve = curve->GetProfileCurve(layers);
}

void M_Mesh::PrintStructure() const {
    std::printf("**** Mesh Structure ****\n%d Points\n", GetNumPoints());
    for (const auto& point : fPoints) {
        for (const auto& [curveID, position] : point->fMemberships)
            std::printf("%d %d, ", curveID, position);
        std::printf("\n");
    }
    std::printf("%d Curves\n", GetNumCurves());
    for (const auto& curve : fCurves) {
        std::printf("%d:\t", curve->GetNumPoints());
        for (const M_Curve::Node& node : curve->fNodes)
            std::printf("%d ", node.pointID);
        std::printf("\n");
    }
}
