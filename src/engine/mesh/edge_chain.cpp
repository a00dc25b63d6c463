#include "engine/mesh/edge_chain.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "base/math/point_grid.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// Chains edges in about n steps, each finding the edge that follows a break among those that start near it: a text
/// in one shape has thousands of them, in hundreds of loops, and its lines start their loops at the same x.
class EdgeChain {
public:
    explicit EdgeChain(const M_Shape& shape) {
        fLinks.reserve(shape.Edges().size());
        for (const ShapeEdge& edge : shape.Edges())
            fLinks.push_back(MakeLink(shape, edge, CountOf(fLinks)));
        fOrder.resize(fLinks.size());
        std::iota(fOrder.begin(), fOrder.end(), 0);
    }

    std::vector<ShapeEdge> Sort() {
        std::vector<ShapeEdge> sorted;
        sorted.reserve(fLinks.size());
        for (int place = 0; place < CountOf(fOrder); ++place) {
            sorted.push_back(At(place).edge);
            const int next = place + 1;
            if (next < CountOf(fOrder) && At(place).exists && !Follows(At(next), At(place)))
                Swap(next, FindSuccessor(place));
        }
        return sorted;
    }

private:
    struct Link {
        ShapeEdge edge;
        int place = 0;
        bool exists = false;
        QK_Vector2 start;
        QK_Vector2 end;
    };

    static Link MakeLink(const M_Shape& shape, const ShapeEdge& edge, int place) {
        const M_Curve* curve = shape.CurveOf(edge);
        if (!curve)
            return {edge, place, false, {}, {}};
        return {edge, place, true, curve->GetPoint(edge.segment)->fPos, curve->GetPoint(edge.segment + 1)->fPos};
    }

    static bool CanFollow(const Link& link) { return link.exists && !link.edge.IsDeadEnd(); }

    static bool Follows(const Link& link, const Link& previous) {
        return CanFollow(link) && std::fabs(link.start.x - previous.end.x) < kEpsilon &&
               std::fabs(link.start.y - previous.end.y) < kEpsilon;
    }

    Link& At(int place) { return fLinks[fOrder[place]]; }

    void Swap(int place, int other) {
        std::swap(At(place).place, At(other).place);
        std::swap(fOrder[place], fOrder[other]);
    }

    void IndexStarts() {
        fStarts.emplace(kEpsilon);
        for (int id = 0; id < CountOf(fLinks); ++id) {
            if (CanFollow(fLinks[id]))
                fStarts->Add(fLinks[id].start, id);
        }
    }

    /// The first later place whose edge starts where the one at `place` ends; the next place when there is none.
    int FindSuccessor(int place) {
        if (!fStarts)
            IndexStarts();
        const Link& previous = At(place);
        int found = CountOf(fOrder);
        fStarts->ForEachNear(previous.end, [&](int id) {
            const Link& candidate = fLinks[id];
            if (candidate.place > place && candidate.place < found && Follows(candidate, previous))
                found = candidate.place;
        });
        return found < CountOf(fOrder) ? found : place + 1;
    }

    std::vector<Link> fLinks;
    std::vector<int> fOrder;           ///< The link at each place.
    std::optional<PointGrid> fStarts;  ///< The links that can follow, by their start; made at the first break.
};

}  // namespace

std::vector<ShapeEdge> ChainedEdges(const M_Shape& shape) {
    return EdgeChain(shape).Sort();
}
