/*
 * Relaxes overlapping circles over a number of rounds. Each round separates the pairs one after
 * another, so a later pair sees the centres that earlier pairs have already moved. Without locked
 * circles, a round then also pulls the group toward its middle or, in the last round, shifts it as
 * a whole.
 */
#include "base/math/qk_circle_packer.h"

#include <algorithm>

#include "base/math/qk_bbox.h"

int QK_CirclePacker::AddCircle(QK_Vector2 center, float radius, bool locked, int userData) {
    fCircles.push_back({center, radius, locked, userData});
    return CountCircles();
}

int QK_CirclePacker::PackCircles(int iterations) {
    const QK_Vector2 startingCentroid = Centroid();
    const bool anyLocked = std::ranges::any_of(fCircles, &Circle::locked);

    for (int iteration = 0; iteration < iterations; ++iteration) {
        for (size_t j = 0; j < fCircles.size(); ++j) {
            for (size_t k = j + 1; k < fCircles.size(); ++k)
                Separate(fCircles[j], fCircles[k]);
        }
        if (anyLocked)
            continue;

        // A fading pull keeps the group tight; the last round puts it back where it began.
        const QK_Vector2 middle = Middle();
        for (Circle& circle : fCircles) {
            // The last round is split off first, so a single iteration never divides by iterations
            // - 1 = 0. With five iterations the earlier rounds scale distances by 0.5, 0.625, 0.75
            // and 0.875.
            if (iteration == iterations - 1)
                circle.center += startingCentroid - middle;
            else
                circle.center = middle + (circle.center - middle) * (0.5f + 0.5f * iteration / (iterations - 1));
        }
    }
    return CountCircles();
}

QK_Vector2 QK_CirclePacker::Centroid() const {
    QK_Vector2 sum;
    for (const Circle& circle : fCircles)
        sum += circle.center;
    return sum / static_cast<float>(std::max(CountCircles(), 1));
}

QK_Vector2 QK_CirclePacker::Middle() const {
    QK_BBox box;
    for (const Circle& circle : fCircles)
        box.AccumulatePoint(circle.center);
    return box.Center2D();
}

void QK_CirclePacker::Separate(Circle& a, Circle& b) {
    QK_Vector2 direction = a.center - b.center;
    const float distance = direction.Mag();
    const float overlap = a.radius + b.radius - distance;
    // The negated comparison also turns away a NaN overlap.
    if ((a.locked && b.locked) || !(overlap > 0))
        return;
    // Centres this close give no usable direction, so a random one is drawn.
    if (distance < kEpsilon) {
        const float angle = fRandom.NextSigned() * kTwoPiF;
        direction.Set(std::cos(angle), std::sin(angle));
    }
    // Radii of 3 at distance 4 overlap by 2: each circle moves 1, or the free one moves 2 if the
    // other is locked.
    const QK_Vector2 push = direction.Norm() * (a.locked || b.locked ? overlap : overlap / 2);
    if (!a.locked)
        a.center += push;
    if (!b.locked)
        b.center -= push;
}
