#pragma once

#include <vector>

#include "base/math/qk_vector2.h"
#include "base/math/seeded_random.h"

/// Pushes circles apart until they no longer overlap, keeping them together as a group.
class QK_CirclePacker {
public:
    /// The seed decides which way circles with the same centre part.
    explicit QK_CirclePacker(uint32_t seed = 1) : fRandom(seed) {}

    void Clear() { fCircles.clear(); }
    /// A locked circle never moves. Returns the new count.
    int AddCircle(QK_Vector2 center, float radius, bool locked, int userData);
    int CountCircles() const { return static_cast<int>(fCircles.size()); }

    // An index out of range gives zeros.
    QK_Vector2 CircleCenter(int index) const { return CircleAt(index).center; }
    float CircleRadius(int index) const { return CircleAt(index).radius; }
    bool CircleLocked(int index) const { return CircleAt(index).locked; }
    int CircleUserData(int index) const { return CircleAt(index).userData; }

    /// Returns the count.
    int PackCircles(int iterations);

private:
    struct Circle {
        QK_Vector2 center;
        float radius = 0;
        bool locked = false;
        int userData = 0;
    };

    Circle CircleAt(int index) const { return index >= 0 && index < CountCircles() ? fCircles[index] : Circle(); }
    QK_Vector2 Centroid() const;
    QK_Vector2 Middle() const;
    void Separate(Circle& a, Circle& b);

    std::vector<Circle> fCircles;
    SeededRandom fRandom;
};
