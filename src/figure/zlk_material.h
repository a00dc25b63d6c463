#pragma once

#include <string>

/// The colour types of ZlkMaterialGetColor.
enum ZlkColorType { kZlkSurfaceColor = 0, kZlkEdgeColor = 4 };
/// The texture types of ZlkMaterialGetTextureIndex.
enum ZlkTextureType { kZlkSurfaceTexture = 0, kZlkTransparencyMap = 2 };

/// How a figure's surface looks. Colours are red, green and blue from 0 to 1.
struct ZlkMaterial {
    std::string fName;
    float fColor[3] = {0.8f, 0.8f, 0.8f};
    float fEdgeColor[3] = {0, 0, 0};
    float fTransparency = 0;  ///< 0 opaque, 1 clear.
    int fTexture = -1;        ///< Into the scene's textures; -1 for none.
    int fOpacityMap = -1;
};

/// `displayName` is accepted for the callers' sake: a material has one name.
const char* ZlkMaterialGetName(const ZlkMaterial* material, bool displayName);
void ZlkMaterialGetColor(const ZlkMaterial* material, int colorType, float* red, float* green, float* blue);
/// The second of the three values is the transparency; the others are 0.
void ZlkMaterialGetTransparency(const ZlkMaterial* material, float* values);
/// -1 when the material has none of the type.
int ZlkMaterialGetTextureIndex(const ZlkMaterial* material, int textureType);
