#pragma once

#include "base/math/qk_vector3.h"

/// An axis-aligned bounding box that grows around the points it is given.
class QK_BBox {
public:
    /// A cleared box holds this in fMin and its negative in fMax. It is no limit on coordinates.
    static constexpr float kUnsetBound = 1000000;

    void Clear() { *this = QK_BBox(); }
    bool IsEmpty() const { return fEmpty; }
    /// True for an empty box whose corners nobody has assigned either. Merging, normalising and transforming pass
    /// over such a box, which would otherwise turn into an enormous one.
    bool IsUnset() const;

    void AccumulatePoint(const QK_Vector3& p);
    /// Leaves z alone.
    void AccumulatePoint(const QK_Vector2& p);
    void AccumulateBBox(const QK_BBox& other);
    /// Sorts the corners after they were assigned directly; the box is then no longer empty.
    void Normalize();

    /// The faces count as inside.
    bool Contains(const QK_Vector3& p) const;
    bool Contains(const QK_Vector2& p) const;

    QK_Vector3 Extent() const { return fMax - fMin; }
    QK_Vector3 Center() const { return (fMin + fMax) * 0.5f; }
    QK_Vector2 Center2D() const { return Center().XY(); }

    // x or y is chosen only when it is strictly the largest (smallest); every tie answers z, or y in two dimensions.
    int MaxAxis() const;
    int MinAxis() const;
    int MaxAxis2D() const;
    int MinAxis2D() const;
    float MaxDimension() const { return Dimension(MaxAxis()); }
    float MinDimension() const { return Dimension(MinAxis()); }
    float MaxDimension2D() const { return Dimension(MaxAxis2D()); }
    float MinDimension2D() const { return Dimension(MinAxis2D()); }

    bool fEmpty = true;
    QK_Vector3 fMin{kUnsetBound, kUnsetBound, kUnsetBound};
    QK_Vector3 fMax{-kUnsetBound, -kUnsetBound, -kUnsetBound};

private:
    float Dimension(int axis) const;
};
