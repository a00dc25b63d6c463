/*
 * Samples a fixed lattice of random values and blends between them. Noise() scales the point by
 * the frequency, finds the surrounding cell with one LatticeSpan per axis and interpolates its
 * eight corners. Turbulence() adds up octaves of it, and the vector forms call either one at
 * shifted points. The lattice is shared by all calls and only read once it is built.
 */
#include <algorithm>

#include "base/math/qk_math.h"
#include "base/math/seeded_random.h"

namespace {

// Must stay a power of two, because LatticeSpan wraps its indices with a bit mask.
constexpr int kGridSize = 32;
constexpr uint32_t kGridSeed = 666;

// Keeps whole-numbered points off the lattice.
constexpr QK_Vector3 kLatticeOffset(0.001209f, 0.001306f, 0.001413f);

// Where the second and third components of a noise vector are sampled.
constexpr QK_Vector3 kSecondOffset(16, 0, 0);
constexpr QK_Vector3 kThirdOffset(16, 0, 16);

struct NoiseGrid {
    NoiseGrid() {
        SeededRandom random(kGridSeed);
        // The values are drawn in this order, so changing the nesting or the seed changes every
        // noise result.
        for (auto& plane : cells) {
            for (auto& line : plane) {
                for (float& cell : line)
                    cell = random.NextSigned();
            }
        }
    }

    float cells[kGridSize][kGridSize][kGridSize];
};

/// The two lattice indices on either side of a coordinate, and how far it lies from the first to the second.
struct LatticeSpan {
    explicit LatticeSpan(float coordinate) {
        constexpr float kLargest = 1e9f;  // Floats this large are multiples of the grid size anyway.
        // The negated test also catches NaN. Converting such values to int would be undefined.
        if (!(std::fabs(coordinate) < kLargest))
            coordinate = 0;
        // The cast truncates toward zero, so negative coordinates go one lower: -0.25 gives index
        // -1 and fraction 0.75. A whole -2 gives index -3 and fraction 1, which still lands on -2.
        const int index = static_cast<int>(coordinate) - (coordinate < 0 ? 1 : 0);
        fraction = coordinate - static_cast<float>(index);
        // The mask wraps negative indices too: -1 becomes 31, and its second neighbour is 0.
        first = index & (kGridSize - 1);
        second = (index + 1) & (kGridSize - 1);
    }

    int first;
    int second;
    float fraction;
};

QK_Vector3 SeededSlice(const QK_Vector2& p, float frequency, int seed) {
    constexpr float kSliceSpacing = 1.3f;
    // Noise() multiplies by the frequency again, so at this frequency neighbouring seeds lie 1.3
    // lattice cells apart whatever the frequency is.
    return QK_Vector3(p, static_cast<float>(seed) * kSliceSpacing / frequency);
}

}  // namespace

float QK_Math::Noise(QK_Vector3 p, float amplitude, float frequency) {
    // A negative amplitude gives 0 as well.
    if (amplitude < kEpsilon)
        return 0;
    // Built by the first call that gets here; the language makes other threads wait until it is
    // complete.
    static const NoiseGrid gNoiseGrid;

    p = p * frequency + kLatticeOffset;
    const LatticeSpan x(p.x);
    const LatticeSpan y(p.y);
    const LatticeSpan z(p.z);
    const auto alongX = [&](int atY, int atZ) {
        return Lerp(x.fraction, gNoiseGrid.cells[x.first][atY][atZ], gNoiseGrid.cells[x.second][atY][atZ]);
    };
    const auto alongY = [&](int atZ) { return Lerp(y.fraction, alongX(y.first, atZ), alongX(y.second, atZ)); };
    return Lerp(z.fraction, alongY(z.first), alongY(z.second)) * amplitude;
}

float QK_Math::Turbulence(const QK_Vector3& p, float amplitude, float frequency) {
    // Halving infinity leaves infinity, so the loop below would never end.
    if (amplitude < kEpsilon || !std::isfinite(frequency))
        return 0;
    // A frequency of 1 runs ten octaves, from 1 down to 1/512, since 1/1024 is below 0.001. Zero
    // and negative frequencies run none.
    const float lastFrequency = std::min(frequency / 1000, 0.001f);
    float sum = 0;
    for (; frequency > lastFrequency; frequency /= 2, amplitude /= 2)
        sum += std::fabs(Noise(p, amplitude, frequency));
    return sum;
}

QK_Vector3 QK_Math::NoiseVector(QK_Vector3 p, float amplitude, float frequency) {
    return {Noise(p, amplitude, frequency), Noise(p + kSecondOffset, amplitude, frequency),
            Noise(p + kThirdOffset, amplitude, frequency)};
}

QK_Vector3 QK_Math::TurbulenceVector(QK_Vector3 p, float amplitude, float frequency) {
    return {Turbulence(p, amplitude, frequency), Turbulence(p + kSecondOffset, amplitude, frequency),
            Turbulence(p + kThirdOffset, amplitude, frequency)};
}

QK_Vector2 QK_Math::NoiseVector2D(const QK_Vector2& p, float amplitude, float frequency, int seed) {
    const QK_Vector3 slice = SeededSlice(p, frequency, seed);
    return {Noise(slice, amplitude, frequency), Noise(slice + kSecondOffset, amplitude, frequency)};
}

QK_Vector2 QK_Math::TurbulenceVector2D(const QK_Vector2& p, float amplitude, float frequency, int seed) {
    const QK_Vector3 slice = SeededSlice(p, frequency, seed);
    // The sum is never negative, and halving the amplitude keeps it below twice the first one; the
    // shift moves that range down.
    return {Turbulence(slice, amplitude, frequency) - amplitude / 2,
            Turbulence(slice + kSecondOffset, amplitude, frequency) - amplitude / 2};
}
