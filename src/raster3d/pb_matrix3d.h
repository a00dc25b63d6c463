#pragma once

#include "raster3d/pb_bucket.h"

/// A box: minimum corner, then maximum corner.
struct CPB_Rect3d {
    float minX = 0, minY = 0, minZ = 0;
    float maxX = 0, maxY = 0, maxZ = 0;
};

/// An affine transform of row vectors: p' = (x, y, z, 1) times four rows of three, the last being the
/// translation. Uninitialised until Identity or an assignment; operations that apply "after" act on the result of
/// the existing transform.
class CPB_Matrix3d {
public:
    void Identity();
    /// The translation is added only when asked for.
    void TransformPoint(CPB_Point3d& p, unsigned char withTranslation = 1) const;
    /// The transposed linear part: for a rotation, the inverse rotation.
    void TransformDirection(CPB_Point3d& p) const;
    /// Steps are in floats; a source step of 2 reads (x, y) as (x, y, 1) and writes z 1. dst may be src.
    void TransformVertices(float* dst, unsigned dstStep, const float* src, unsigned srcStep, unsigned count,
                           unsigned char withTranslation) const;
    /// The bounds of the transformed corners; only the front face's four with frontFaceOnly.
    void TransformRect(CPB_Rect3d& box, unsigned char frontFaceOnly) const;
    void Scale(const CPB_Point3d& s);
    void Translate(const CPB_Point3d& t);
    void RotateXY(float angle);
    void RotateXZ(float angle);
    void RotateZY(float angle);
    float Determinant() const;
    static float Det3x3(float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9);
    CPB_Matrix3d Cofactors() const;
    CPB_Matrix3d Adjoint() const;
    /// A singular matrix becomes all zeros.
    void Invert();
    CPB_Matrix3d Inverse() const;
    /// this = a then b; either may be this.
    void ConcatMatrices(const CPB_Matrix3d& a, const CPB_Matrix3d& b);
    /// this then m.
    CPB_Matrix3d ConcatAfter(const CPB_Matrix3d& m) const;
    /// m then this.
    CPB_Matrix3d ConcatBefore(const CPB_Matrix3d& m) const;

    float m00, m01, m02;
    float m10, m11, m12;
    float m20, m21, m22;
    float tx, ty, tz;

private:
    /// Column pair (p, q) of every row rotated by the angle.
    void Rotate(float angle, int p, int q);
    float* Row(int r) { return &m00 + 3 * r; }
    const float* Row(int r) const { return &m00 + 3 * r; }
    CPB_Matrix3d Scaled(float factor) const;
};
