// Matrix algebra, and the transforms of points and boxes.

#include "base/math/qk_matrix.h"

#include <algorithm>

namespace {

// Compared with the determinant, which shrinks with the cube of a uniform scale: 0.00001 gives
// about 1e-15 and is inverted, 0.000001 gives 1e-18 and is not.
constexpr double kSingularDeterminant = 1e-16;

// What stands in for 1 / w when w vanishes.
constexpr float kVanishingFactor2D = 1000000;
constexpr float kVanishingFactor3D = 10;
constexpr float kLargestCoordinate = 1e30f;

// The signed determinant of what remains without the given row and column. kOthers lists, for each
// index left out, the three that stay.
float Cofactor(const QK_Matrix& matrix, int row, int column) {
    constexpr int kOthers[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    const auto at = [&](int r, int c) { return matrix.m[kOthers[row][r]][kOthers[column][c]]; };
    const float minor =
        QK_Matrix::Det3x3(at(0, 0), at(1, 0), at(2, 0), at(0, 1), at(1, 1), at(2, 1), at(0, 2), at(1, 2), at(2, 2));
    return (row + column) % 2 == 0 ? minor : -minor;
}

// Points are row vectors: an element of the result is the point times one column, and row 3 holds
// the translation, weighted by w.
float ApplyColumn(const QK_Matrix& matrix, int column, const QK_Vector3& p, float w = 1) {
    const auto& m = matrix.m;
    return p.x * m[0][column] + p.y * m[1][column] + p.z * m[2][column] + w * m[3][column];
}

// Replaces the box by the axis-aligned one around its eight transformed corners. It can grow: a
// unit square turned by 45 degrees about z becomes about 1.414 wide, and turning it back does not
// shrink it.
template <class Function>
void TransformCorners(QK_BBox& box, Function transform) {
    if (box.IsUnset())
        return;
    // A box whose corners were assigned directly may hold them in either order.
    box.Normalize();
    QK_BBox result;
    for (float x : {box.fMin.x, box.fMax.x}) {
        for (float y : {box.fMin.y, box.fMax.y}) {
            for (float z : {box.fMin.z, box.fMax.z}) {
                QK_Vector3 corner(x, y, z);
                transform(corner);
                result.AccumulatePoint(corner);
            }
        }
    }
    box = result;
}

}  // namespace

void QK_Matrix::Multiply(const QK_Matrix& first) {
    // Collected separately, because every row of the product still needs all of this matrix. Each
    // row of `first` is sent through this matrix, so the result applies `first` and then this one.
    QK_Matrix product;
    for (int row = 0; row < 4; ++row) {
        const float* factors = first.m[row];
        for (int column = 0; column < 4; ++column)
            product.m[row][column] = ApplyColumn(*this, column, {factors[0], factors[1], factors[2]}, factors[3]);
    }
    *this = product;
}

QK_Matrix QK_Matrix::Transposed() const {
    QK_Matrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = m[column][row];
    }
    return result;
}

void QK_Matrix::Transpose() {
    *this = Transposed();
}

float QK_Matrix::Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3) {
    return a1 * Det2x2(b2, b3, c2, c3) - b1 * Det2x2(a2, a3, c2, c3) + c1 * Det2x2(a2, a3, b2, b3);
}

float QK_Matrix::Determinant() const {
    float determinant = 0;
    // Expansion along row 0; the cofactors already carry the alternating signs.
    for (int column = 0; column < 4; ++column)
        determinant += m[0][column] * Cofactor(*this, 0, column);
    return determinant;
}

void QK_Matrix::Adjoint() {
    // The cofactors must come from the unchanged elements, while the loop overwrites them in
    // transposed position.
    const QK_Matrix original = *this;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            m[column][row] = Cofactor(original, row, column);
    }
}

void QK_Matrix::Invert() {
    // Taken first, since Adjoint() overwrites the elements it is computed from.
    const float determinant = Determinant();
    Adjoint();
    // A matrix that counts as singular is left holding its adjoint, unscaled.
    if (std::fabs(determinant) < kSingularDeterminant)
        return;
    const float scale = 1 / determinant;
    for (auto& row : m) {
        for (float& element : row)
            element *= scale;
    }
}

QK_Matrix QK_Matrix::Inverse() const {
    QK_Matrix result = *this;
    result.Invert();
    return result;
}

void QK_Matrix::Transform(QK_Vector3& p) const {
    // All three sums are formed from the old p before Set() stores any of them.
    p.Set(ApplyColumn(*this, 0, p), ApplyColumn(*this, 1, p), ApplyColumn(*this, 2, p));
}

void QK_Matrix::Transform(float* xyz) const {
    // The copy keeps later columns from reading coordinates already overwritten.
    const QK_Vector3 p(xyz[0], xyz[1], xyz[2]);
    for (int column = 0; column < 3; ++column)
        xyz[column] = ApplyColumn(*this, column, p);
}

void QK_Matrix::Transform(QK_Vector2& p) const {
    const QK_Vector3 flat(p);
    const float w = ApplyColumn(*this, 3, flat);
    // Negative w takes the fixed factor too, unlike in TransformHomo(), which tests the magnitude.
    const float factor = w < kEpsilon ? kVanishingFactor2D : 1 / w;
    // The large factor can push a coordinate very far out; the clamp keeps even an infinite one
    // finite.
    p.x = std::clamp(ApplyColumn(*this, 0, flat) * factor, -kLargestCoordinate, kLargestCoordinate);
    p.y = std::clamp(ApplyColumn(*this, 1, flat) * factor, -kLargestCoordinate, kLargestCoordinate);
}

void QK_Matrix::Transform(QK_BBox& box) const {
    TransformCorners(box, [this](QK_Vector3& corner) { Transform(corner); });
}

void QK_Matrix::TransformHomo(QK_Vector3& p) const {
    // Needs the original point, so it comes before Transform(). A w of -2 then scales the result
    // by -0.5.
    const float w = ApplyColumn(*this, 3, p);
    Transform(p);
    p *= std::fabs(w) < kEpsilon ? kVanishingFactor3D : 1 / w;
}

void QK_Matrix::TransformHomo(float* xyzw) const {
    const QK_Vector3 p(xyzw[0], xyzw[1], xyzw[2]);
    const float w = xyzw[3];
    // The caller's w weights the translation row and receives the fourth column; nothing is
    // divided by it.
    for (int column = 0; column < 4; ++column)
        xyzw[column] = ApplyColumn(*this, column, p, w);
}

void QK_Matrix::TransformHomo(QK_BBox& box) const {
    TransformCorners(box, [this](QK_Vector3& corner) { TransformHomo(corner); });
}

void QK_Matrix::ReverseTransform(QK_Vector3& p) const {
    // Undoes Transform() only for a pure rotation, whose transpose is its inverse. The translation
    // ends up in column 3, which this overload does not read, so it has no effect; scaling is
    // applied again, not undone.
    Transposed().Transform(p);
}

void QK_Matrix::ReverseTransform(float* xyz) const {
    Transposed().Transform(xyz);
}

void QK_Matrix::ReverseTransform(QK_Vector2& p) const {
    Transposed().Transform(p);
}

void QK_Matrix::ReverseTransformHomo(QK_Vector3& p) const {
    // Here column 3 is read: the translation row of this matrix, now in that column, contributes
    // to w.
    Transposed().TransformHomo(p);
}

void QK_Matrix::ReverseTransformHomo(float* xyzw) const {
    // Each result is one row of this matrix times xyzw, as if the four values were a column
    // vector.
    Transposed().TransformHomo(xyzw);
}
