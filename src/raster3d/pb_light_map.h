#pragma once

#include <cstdint>

#include "media/support/pb_memory.h"
#include "raster3d/pb_array.h"
#include "raster3d/pb_bucket.h"

/// One directional light of a light map: a diffuse colour, a direction from a point on the track-ball disc and a
/// specular curve tabulated by the reflected direction's z.
class IPB_LightMap_Light : public CPB_BaseObject {
public:
    static constexpr int kSpecEntries = 2049;  ///< z from 0 to 1 in steps of 1/2048

    virtual void SetColor(int r, int g, int b) = 0;
    virtual void SetLight(const CPB_Point3d& p) = 0;
    virtual void SetSpec(float breadth, float intensity) = 0;
    virtual CPB_Point3d GetTrackLight() const = 0;
    virtual unsigned Color() const = 0;
    virtual float GetC() const = 0;
    virtual float GetI() const = 0;
    virtual bool IsLightOn() const = 0;
    virtual int32_t Lx() const = 0;
    virtual int32_t Ly() const = 0;
    virtual int32_t Lz() const = 0;
    virtual const uint8_t* SpecTable() const = 0;
    virtual int32_t LightRed() const = 0;
    virtual int32_t LightGreen() const = 0;
    virtual int32_t LightBlue() const = 0;
    virtual void Release() = 0;
};

class CPB_LightMap_Light : public IPB_LightMap_Light {
public:
    void SetColor(int r, int g, int b) override;
    /// x and y on the unit disc light from height 1 - radius; a negative z puts the light behind the ball.
    void SetLight(const CPB_Point3d& p) override;
    /// Breadth 0 is the sharpest highlight, 1 one of even strength over the lit side; intensity 0 is none.
    void SetSpec(float breadth, float intensity) override;
    CPB_Point3d GetTrackLight() const override { return mTrackLight; }
    unsigned Color() const override;
    float GetC() const override { return mC; }
    float GetI() const override { return mI; }
    bool IsLightOn() const override { return Color() != 0 || mI > 0; }
    int32_t Lx() const override { return mLx; }
    int32_t Ly() const override { return mLy; }
    int32_t Lz() const override { return mLz; }
    const uint8_t* SpecTable() const override { return mSpecTable; }
    int32_t LightRed() const override { return mRed; }
    int32_t LightGreen() const override { return mGreen; }
    int32_t LightBlue() const override { return mBlue; }
    void Release() override { delete this; }

    /// Takes everything of src as it is, its table too.
    void CopyLightData(const IPB_LightMap_Light& src);

private:
    float mC = 0;
    float mI = 0;
    CPB_Point3d mTrackLight;
    int32_t mRed = 0, mGreen = 0, mBlue = 0;
    int32_t mLx = 0, mLy = 0, mLz = 0;  ///< unit direction times 1024
    uint8_t mSpecTable[kSpecEntries] = {};
};

/// A lit-sphere picture: every pixel the colour a sphere's surface point, seen head-on, takes under a few
/// directional lights. The 3D context draws it and samples it as its environment map by surface normal. It can
/// also screen a deformed picture onto the ball, posterise it, force its darkest tones to black and blur it.
class IPB_LightMap : public CPB_BaseObject {
public:
    virtual void DrawTrackBall(CPB_PixelBucket* dst, int cx, int cy) = 0;
    virtual void DrawTrackBallFill(CPB_PixelBucket* dst, int cx, int cy) = 0;
    virtual CPB_Rect GetRect(int cx, int cy) const = 0;
    virtual void SetSize(int size) = 0;
    virtual int GetSize() const = 0;
    virtual void SetBlur(float blur) = 0;
    virtual float GetBlur() const = 0;
    virtual void SetClampDiffuse(int clamp) = 0;
    virtual int GetClampDiffuse() const = 0;
    virtual void SetNumDiffuseColors(int n) = 0;
    virtual int GetNumDiffuseColors() const = 0;
    virtual void SetNumSpecularColors(int n) = 0;
    virtual int GetNumSpecularColors() const = 0;
    virtual void SetForceLowBlack(unsigned char on) = 0;
    virtual unsigned char GetForceLowBlack() const = 0;
    virtual bool DeleteAllLights() = 0;
    virtual bool AddLight(unsigned rgb, CPB_Point3d p, float breadth, float intensity) = 0;
    virtual void CopyLightMap(const IPB_LightMap& src, unsigned char onlyLit) = 0;
    virtual void SetBlendBucket(CPB_PixelBucket* bucket) = 0;
    virtual CPB_PixelBucket* GetBlendBucket() const = 0;
    virtual void SetLoopCoeff(float coeff) = 0;
    virtual float GetLoopCoeff() const = 0;
    virtual void LoopDeformation(CPB_PixelBucket* dst, CPB_PixelBucket* src, float coeff) = 0;
    virtual void IntensityBlend(CPB_PixelBucket* dst, CPB_PixelBucket* src) = 0;
    virtual void QuantizeColor(CPB_PixelBucket& dst, int numDiffuse, int numSpecular, unsigned char forceLowBlack) = 0;
    virtual const CPB_Array<IPB_LightMap_Light*>* GetLightsArr() const = 0;
    virtual bool Release() = 0;
};

class CPB_LightMap : public IPB_LightMap {
public:
    /// With the five default lights.
    CPB_LightMap();
    ~CPB_LightMap() override;
    CPB_LightMap(const CPB_LightMap&) = delete;
    CPB_LightMap& operator=(const CPB_LightMap&) = delete;

    /// The lit ball, the blend picture screened on it, posterised and blurred.
    void DrawTrackBall(CPB_PixelBucket* dst, int cx, int cy) override;
    /// The lit ball alone, in the square of side mSize about (cx, cy); cx is also the unit radius.
    void DrawTrackBallFill(CPB_PixelBucket* dst, int cx, int cy) override;
    CPB_Rect GetRect(int cx, int cy) const override;
    void SetSize(int size) override { mSize = size; }
    int GetSize() const override { return mSize; }
    void SetBlur(float blur) override { mBlur = blur; }
    float GetBlur() const override { return mBlur; }
    void SetClampDiffuse(int clamp) override { mClampDiffuse = clamp; }
    int GetClampDiffuse() const override { return mClampDiffuse; }
    void SetNumDiffuseColors(int n) override { mNumDiffuseColors = n; }
    int GetNumDiffuseColors() const override { return mNumDiffuseColors; }
    void SetNumSpecularColors(int n) override { mNumSpecularColors = n; }
    int GetNumSpecularColors() const override { return mNumSpecularColors; }
    void SetForceLowBlack(unsigned char on) override { mForceLowBlack = on; }
    unsigned char GetForceLowBlack() const override { return mForceLowBlack; }
    bool DeleteAllLights() override;
    /// The colour is scaled by the diffuse clamp over 256.
    bool AddLight(unsigned rgb, CPB_Point3d p, float breadth, float intensity) override;
    void CopyLightMap(const IPB_LightMap& src, unsigned char onlyLit) override;
    void SetBlendBucket(CPB_PixelBucket* bucket) override { mBlendBucket = bucket; }
    CPB_PixelBucket* GetBlendBucket() const override { return mBlendBucket; }
    void SetLoopCoeff(float coeff) override { mLoopCoeff = coeff; }
    float GetLoopCoeff() const override { return mLoopCoeff; }
    /// src scaled onto dst, then warped by a magnifying lens about (127, 127).
    void LoopDeformation(CPB_PixelBucket* dst, CPB_PixelBucket* src, float coeff) override;
    /// Screens src onto dst.
    void IntensityBlend(CPB_PixelBucket* dst, CPB_PixelBucket* src) override;
    void QuantizeColor(CPB_PixelBucket& dst, int numDiffuse, int numSpecular, unsigned char forceLowBlack) override;
    const CPB_Array<IPB_LightMap_Light*>* GetLightsArr() const override { return &mLights; }
    bool Release() override;

private:
    /// Appends a light the map then owns; releases it when it cannot be stored.
    bool Append(IPB_LightMap_Light* light);
    void ForceLowBlack(CPB_PixelBucket& dst) const;

    CPB_Array<IPB_LightMap_Light*> mLights;
    int32_t mSize = 0;
    float mBlur = 0;  ///< the blur's radius is 16 times this
    CPB_PixelBucket* mBlendBucket = nullptr;
    float mLoopCoeff = 0;
    int32_t mClampDiffuse = 127;
    int32_t mNumDiffuseColors = 128;   ///< 128 or more: no posterising
    int32_t mNumSpecularColors = 128;  ///< 128 or more: no posterising
    unsigned char mForceLowBlack = 0;
};

/// Screens a non-black src onto dst, channel by channel, with src's alpha.
uint32_t PBX_ChopIntensity(uint32_t src, uint32_t dst);
