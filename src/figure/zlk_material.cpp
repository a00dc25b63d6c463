/*
 * Plain lookups in a material's fields, where an unknown type code gets a fallback instead of an
 * error.
 */
#include "figure/zlk_material.h"

// The text belongs to the material and is valid only while fName is unchanged.
const char* ZlkMaterialGetName(const ZlkMaterial* material, bool /*displayName*/) {
    return material->fName.c_str();
}

// Any type other than kZlkEdgeColor gets the surface colour.
void ZlkMaterialGetColor(const ZlkMaterial* material, int colorType, float* red, float* green, float* blue) {
    const float* color = colorType == kZlkEdgeColor ? material->fEdgeColor : material->fColor;
    *red = color[0];
    *green = color[1];
    *blue = color[2];
}

void ZlkMaterialGetTransparency(const ZlkMaterial* material, float* values) {
    values[0] = 0;
    values[1] = material->fTransparency;
    values[2] = 0;
}

int ZlkMaterialGetTextureIndex(const ZlkMaterial* material, int textureType) {
    if (textureType == kZlkSurfaceTexture)
        return material->fTexture;
    return textureType == kZlkTransparencyMap ? material->fOpacityMap : -1;
}
