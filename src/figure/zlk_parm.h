#pragma once

#include <span>
#include <string>
#include <vector>

#include "figure/zlk_key.h"

/// What a parameter does to its part. The codes of the three turns are those that mark an angle.
enum ZlkParmCode {
    kZlkParmNone = 0,  ///< Only keyed; moves nothing.
    kZlkParmXRotate = 1,
    kZlkParmYRotate = 2,
    kZlkParmZRotate = 3,
    kZlkParmXTranslate = 4,
    kZlkParmYTranslate = 5,
    kZlkParmZTranslate = 6,
    kZlkParmScale = 7,
};

/// One keyed value of a figure part: a turn in degrees about the part's pivot, a shift in figure units, a scale
/// factor, or a value that moves nothing.
class ZlkParm {
public:
    /// The most keys that one parameter holds.
    static constexpr size_t kMostKeys = 100000;

    ZlkParm(std::string name, int code, float value) : fName(std::move(name)), fCode(code), fValue(value) {}

    const char* Name() const { return fName.c_str(); }
    int GetCode() const { return fCode; }
    bool IsHidden() const { return fHidden; }
    float MinValue() const { return fMin; }
    float MaxValue() const { return fMax; }
    /// How much the value changes for each pixel that the user drags.
    float Sensitivity() const { return fSensitivity; }
    /// The value when there are no keys.
    float RestValue() const { return fValue; }

    /// In frame order, one a frame.
    const std::vector<_Zlkkey>& GetKeys() const { return fKeys; }
    /// Replaces the keys. They are put in frame order; of two at one frame the later stands. Returns 0, or -1 (and
    /// changes nothing) for a value that is not finite or more keys than are allowed.
    int SetKeys(std::span<const _Zlkkey> keys);
    /// The value at a scene frame; 0.
    int GetFrameValue(float frame, float* value) const;

    void SetHidden(bool hidden) { fHidden = hidden; }
    void SetLimits(float least, float most) { fMin = least, fMax = most; }
    void SetSensitivity(float sensitivity) { fSensitivity = sensitivity; }

private:
    float ValueBetween(size_t before, float frame) const;

    std::string fName;
    int fCode;
    float fValue;
    float fMin = -1;
    float fMax = 1;
    float fSensitivity = 1;
    bool fHidden = false;
    std::vector<_Zlkkey> fKeys;
};
