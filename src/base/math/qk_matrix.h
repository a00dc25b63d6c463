#pragma once

#include "base/math/qk_bbox.h"

/// A 4 × 4 transform of row vectors (p' = p · M), with the translation in the last row.
///
/// Multiply and every builder pre-multiply, so what is added last applies to a point first: to scale, then rotate,
/// then move, call Translate, Rotate, Scale.
class QK_Matrix {
public:
    void Identity() { *this = QK_Matrix(); }
    void Set(const QK_Matrix& other) { *this = other; }
    /// The mean of the first three diagonal elements.
    float ScaleValue() const { return (m[0][0] + m[1][1] + m[2][2]) / 3; }

    /// this = first · this.
    void Multiply(const QK_Matrix& first);
    QK_Matrix& operator*=(const QK_Matrix& first) {
        Multiply(first);
        return *this;
    }
    bool operator==(const QK_Matrix&) const = default;

    void Transpose();
    float Determinant() const;
    /// Replaces the matrix by its adjugate.
    void Adjoint();
    /// A singular matrix is left as its adjugate.
    void Invert();
    QK_Matrix Inverse() const;

    /// The arguments are the columns of the matrix.
    static float Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3);
    static float Det2x2(float a, float b, float c, float d) { return a * d - b * c; }

    /// Affine: the last column is ignored.
    void Transform(QK_Vector3& p) const;
    void Transform(float* xyz) const;
    void Transform(QK_BBox& box) const;
    /// Takes z as 0 and divides by w. A point at or behind the eye is thrown far away, but stays finite.
    void Transform(QK_Vector2& p) const;
    /// Divides by w.
    void TransformHomo(QK_Vector3& p) const;
    void TransformHomo(QK_BBox& box) const;
    /// The full product, not divided.
    void TransformHomo(float* xyzw) const;

    /// What Transform makes of the point, as a result.
    QK_Vector2 Transformed(QK_Vector2 p) const {
        Transform(p);
        return p;
    }
    QK_Vector3 Transformed(QK_Vector3 p) const {
        Transform(p);
        return p;
    }

    // The same with the transposed matrix, which undoes a pure rotation.
    void ReverseTransform(QK_Vector3& p) const;
    void ReverseTransform(float* xyz) const;
    void ReverseTransform(QK_Vector2& p) const;
    void ReverseTransformHomo(QK_Vector3& p) const;
    void ReverseTransformHomo(float* xyzw) const;

    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    /// Radians; the same turn as QK_Vector3::Rotate.
    void Rotate(int axis, float angle);
    /// Adds the coordinate on `axis`, times a and times b, to the other two coordinates in their order.
    void Shear(QK_axis axis, float a, float b);
    /// Turns one unit vector onto another. Parallel or opposite vectors change nothing.
    void RotateVecToVec(const QK_Vector3& from, const QK_Vector3& to);
    /// `fov` is the full vertical angle in radians. The camera looks down -z; depth runs from +1 (near) to -1 (far).
    void Perspective(float fov, float nearZ, float farZ, float aspect);
    /// Moves the eye to the origin and the target onto the -z axis, without roll.
    void Lookat(const QK_Vector3& eye, const QK_Vector3& target);

    /// m[row][column].
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

private:
    QK_Matrix Transposed() const;
};
