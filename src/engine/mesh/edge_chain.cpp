#include "engine/mesh/edge_chain.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// Chains edges in about n log n steps: a text in one shape has thousands of them, in hundreds of loops.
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
        for (const Link& link : fLinks) {
            if (CanFollow(link) && !std::isnan(link.start.x))
                fByStartX.push_back(&link);
        }
        std::ranges::sort(fByStartX, {}, StartX);
        fIndexed = true;
    }

    static float StartX(const Link* link) { return link->start.x; }

    /// The first later place whose edge starts where the one at `place` ends; the next place when there is none.
    int FindSuccessor(int place) {
        if (!fIndexed)
            IndexStarts();
        const Link& previous = At(place);
        const float reach = 2 * kEpsilon;
        int found = CountOf(fOrder);
        auto candidate = std::ranges::lower_bound(fByStartX, previous.end.x - reach, {}, StartX);
        for (; candidate != fByStartX.end() && StartX(*candidate) <= previous.end.x + reach; ++candidate) {
            if ((*candidate)->place > place && Follows(**candidate, previous))
                found = std::min(found, (*candidate)->place);
        }
        return found < CountOf(fOrder) ? found : place + 1;
    }

    std::vector<Link> fLinks;
    std::vector<int> fOrder;             ///< The link at each place.
    std::vector<const Link*> fByStartX;  ///< Built at the first break in the chain.
    bool fIndexed = false;
};

}  // namespace

std::vector<ShapeEdge> ChainedEdges(const M_Shape& shape) {
    return EdgeChain(shape).Sort();
}
