/*
 * Computes affine transforms on twelve contiguous floats, four rows of three with an implied
 * fourth column (0, 0, 0, 1). Points travel as row vectors through TransformVertices, which
 * TransformPoint and TransformRect both call. Scaling and rotation work on columns and so reach
 * the translation row too, which makes them act after what the matrix already does. Inversion
 * expands the matrix to 4 x 4, gathers cofactors in transposed order and divides by the
 * determinant; products are built in a temporary before they are stored.
 */
#include "raster3d/pb_matrix3d.h"

#include <algorithm>
#include <cmath>

void CPB_Matrix3d::Identity() {
    *this = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

void CPB_Matrix3d::TransformPoint(CPB_Point3d& p, unsigned char withTranslation) const {
    float v[3] = {p.x, p.y, p.z};
    TransformVertices(v, 3, v, 3, 1, withTranslation);
    p = {v[0], v[1], v[2]};
}

void CPB_Matrix3d::TransformDirection(CPB_Point3d& p) const {
    // The copy is needed because p.x is overwritten before the y and z sums read it.
    const CPB_Point3d in = p;
    p.x = m00 * in.x + m01 * in.y + m02 * in.z;
    p.y = m10 * in.x + m11 * in.y + m12 * in.z;
    p.z = m20 * in.x + m21 * in.y + m22 * in.z;
}

void CPB_Matrix3d::TransformVertices(float* dst, unsigned dstStep, const float* src, unsigned srcStep, unsigned count,
                                     unsigned char withTranslation) const {
    const float ox = withTranslation ? tx : 0, oy = withTranslation ? ty : 0, oz = withTranslation ? tz : 0;
    for (unsigned i = 0; i < count; ++i, dst += dstStep, src += srcStep) {
        // The source is read into locals before dst is written, so a point can be transformed in
        // place.
        const float x = src[0], y = src[1];
        // Two-float points use the third row as a second translation, added even when
        // withTranslation is 0; the third column and tz play no part.
        if (srcStep == 2) {
            dst[0] = (m00 * x + m10 * y) + m20 + ox;
            dst[1] = (m01 * x + m11 * y) + m21 + oy;
            dst[2] = 1.0f;
        } else {
            const float z = src[2];
            dst[0] = ((m00 * x + m10 * y) + m20 * z) + ox;
            dst[1] = ((m01 * x + m11 * y) + m21 * z) + oy;
            dst[2] = ((m02 * x + m12 * y) + m22 * z) + oz;
        }
    }
}

void CPB_Matrix3d::TransformRect(CPB_Rect3d& box, unsigned char frontFaceOnly) const {
    // The four minZ corners come first, so that a count of 4 covers just the front face.
    float corners[8][3] = {
        {box.minX, box.minY, box.minZ}, {box.maxX, box.minY, box.minZ}, {box.minX, box.maxY, box.minZ},
        {box.maxX, box.maxY, box.minZ}, {box.minX, box.minY, box.maxZ}, {box.minX, box.maxY, box.maxZ},
        {box.maxX, box.minY, box.maxZ}, {box.maxX, box.maxY, box.maxZ},
    };
    const unsigned count = frontFaceOnly ? 4 : 8;
    TransformVertices(corners[0], 3, corners[0], 3, count, 1);
    // The bounds restart from a transformed corner, since the old ones belong to the space before
    // the transform. Min and max are then needed because a rotation or negative scale can change
    // which corner is extreme.
    box = {corners[0][0], corners[0][1], corners[0][2], corners[0][0], corners[0][1], corners[0][2]};
    for (unsigned i = 1; i < count; ++i) {
        box.minX = std::min(box.minX, corners[i][0]);
        box.minY = std::min(box.minY, corners[i][1]);
        box.minZ = std::min(box.minZ, corners[i][2]);
        box.maxX = std::max(box.maxX, corners[i][0]);
        box.maxY = std::max(box.maxY, corners[i][1]);
        box.maxZ = std::max(box.maxZ, corners[i][2]);
    }
}

void CPB_Matrix3d::Scale(const CPB_Point3d& s) {
    // Row 3 is included, so an existing translation scales too: tx 5 scaled by 2 becomes 10.
    for (int r = 0; r < 4; ++r) {
        float* row = Row(r);
        row[0] *= s.x;
        row[1] *= s.y;
        row[2] *= s.z;
    }
}

void CPB_Matrix3d::Translate(const CPB_Point3d& t) {
    tx += t.x;
    ty += t.y;
    tz += t.z;
}

void CPB_Matrix3d::Rotate(float angle, int p, int q) {
    const float cs = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float sn = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (int r = 0; r < 4; ++r) {
        float* row = Row(r);
        // Both old values are kept because the second result needs the unrotated a. The angle is
        // in radians, and a positive one turns axis q towards axis p: at a quarter turn (0, 1)
        // becomes (1, 0).
        const float a = row[p], b = row[q];
        row[p] = cs * a + sn * b;
        row[q] = cs * b - sn * a;
    }
}

void CPB_Matrix3d::RotateXY(float angle) {
    Rotate(angle, 0, 1);
}
void CPB_Matrix3d::RotateXZ(float angle) {
    Rotate(angle, 0, 2);
}
void CPB_Matrix3d::RotateZY(float angle) {
    Rotate(angle, 1, 2);
}

float CPB_Matrix3d::Determinant() const {
    // The translation has no influence: with the implied fourth column, the 4 x 4 determinant
    // equals that of the linear part.
    return m02 * (m10 * m21 - m11 * m20) + (m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20));
}

float CPB_Matrix3d::Det3x3(float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9) {
    return a3 * a4 * a8 + a2 * a6 * a7 + a1 * a5 * a9 - a3 * a5 * a7 - a2 * a4 * a9 - a1 * a6 * a8;
}

namespace {

/// The 4 x 4 matrix with fourth column (0, 0, 0, 1).
struct SSquare {
    float m[4][4];

    /// The signed minor without row r and column c.
    float Cofactor(int r, int c) const {
        float minor[9];
        int n = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (i != r && j != c)
                    minor[n++] = m[i][j];
        const float det = CPB_Matrix3d::Det3x3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6],
                                               minor[7], minor[8]);
        return (r + c) % 2 ? -det : det;
    }
};

SSquare Square(const CPB_Matrix3d& a) {
    // Walks all twelve floats from m00, so it depends on the members staying contiguous and in row
    // order.
    const float* e = &a.m00;
    SSquare s;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            s.m[r][c] = e[3 * r + c];
        s.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return s;
}

}  // namespace

// Row 3 comes out zero for finite input, because its minors contain the implied column's three
// zeros.
CPB_Matrix3d CPB_Matrix3d::Cofactors() const {
    const SSquare s = Square(*this);
    CPB_Matrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.Row(r)[c] = s.Cofactor(r, c);
    return out;
}

CPB_Matrix3d CPB_Matrix3d::Adjoint() const {
    // The transpose of the cofactors, first three columns: row 3 takes the cofactors of column 3.
    const SSquare s = Square(*this);
    CPB_Matrix3d out;
    // The dropped fourth column loses nothing: it would be (0, 0, 0, determinant), which division
    // turns back into the implied one. With a scale of 2 and tx 6, the determinant is 8, m00 gets
    // 4 and tx gets -24; divided, they are 0.5 and -3.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.Row(r)[c] = s.Cofactor(c, r);
    return out;
}

CPB_Matrix3d CPB_Matrix3d::Scaled(float factor) const {
    CPB_Matrix3d out = *this;
    // Runs on past row 0 through the translation, which must be divided along with the rest for an
    // inverse.
    for (int i = 0; i < 12; ++i)
        out.Row(0)[i] *= factor;
    return out;
}

void CPB_Matrix3d::Invert() {
    const float d = Determinant();
    *this = Adjoint().Scaled(d == 0 ? 0.0f : 1.0f / d);
}

CPB_Matrix3d CPB_Matrix3d::Inverse() const {
    const float d = Determinant();
    const float inv = d == 0 ? 0.0f : 1.0f / d;
    // This also catches a determinant that overflowed to infinity, whose reciprocal is 0.
    if (inv == 0)
        return CPB_Matrix3d{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return Adjoint().Scaled(inv);
}

void CPB_Matrix3d::ConcatMatrices(const CPB_Matrix3d& a, const CPB_Matrix3d& b) {
    // The product goes to a temporary because a or b may be this matrix, whose entries are still
    // being read.
    CPB_Matrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            float v = a.Row(r)[0] * b.Row(0)[c] + a.Row(r)[1] * b.Row(1)[c] + a.Row(r)[2] * b.Row(2)[c];
            // Only row 3 has an implied 1 in the fourth column, so only it picks up b's
            // translation. Moving by 5 and then scaling by 2 gives 10; the reverse order gives 5.
            if (r == 3)
                v += b.Row(3)[c];
            out.Row(r)[c] = v;
        }
    *this = out;
}

CPB_Matrix3d CPB_Matrix3d::ConcatAfter(const CPB_Matrix3d& m) const {
    CPB_Matrix3d out;
    out.ConcatMatrices(*this, m);
    return out;
}

CPB_Matrix3d CPB_Matrix3d::ConcatBefore(const CPB_Matrix3d& m) const {
    CPB_Matrix3d out;
    out.ConcatMatrices(m, *this);
    return out;
}
