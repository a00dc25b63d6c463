#pragma once

#include "base/math/rgb_color.h"

class KeywordTable;
class QK_IoStream;
class VexoDocReader;
class VexoDocWriter;

enum Mesh3DShadingMode : int { SHADING_NONE = 0, SHADING_TOON = 1, SHADING_HATCHED = 2, SHADING_EXTRUDED_EDGE = 4 };
/// A shading mode that only files and scripts can choose, by its number.
constexpr int kSmoothShading = 3;
/// The `groupTag` of the faces that SHADING_EXTRUDED_EDGE paints in the shading colour.
constexpr int kExtrudedSideGroup = 1;

/// How a 3D model is shaded and outlined.
struct Mesh3DOptions {
    bool Load(QK_IoStream* stream);
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer);

    int fShadingMode = SHADING_TOON;
    int fShadingDensity = 50;
    rgb_color fShadingColor = {64, 64, 64, 255};
    bool fSilhouetteEdges = true;
    bool fMaterialEdges = true;
    bool fCreaseEdges = true;
    float fCreaseAngle = 0.5235988f;  ///< Radians.
    float fEdgeExtension = 0;
    bool fBackfaceRemoval = true;
    bool fResetZ = false;

private:
    KeywordTable Keywords();
};
