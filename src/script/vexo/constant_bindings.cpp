/*
 * Publishes the engine's named codes to scripts as constants. `BindConstants` puts the three layer
 * comp codes in the global table and sends everything else to the `vexo` table through four
 * helpers, grouped by subject. The values come from the engine headers, so a renumbered code
 * reaches scripts on the next build, while the quoted names are what existing scripts depend on.
 */
#include "engine/document/document_codes.h"
#include "engine/layer/base/vexo_render_style.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"
#include "script/vexo/vexo_families.h"

namespace {

void BindAnimationCodes(LuaModule& vexo) {
    // Each string repeats its identifier. A misspelt identifier stops the build, but a misspelt
    // string compiles and publishes the code under the wrong name, so check the quoted half when
    // adding a line. Renaming an identifier in the engine does not require renaming the string,
    // and keeping the string keeps scripts working.
    vexo.Constant("CHANNEL_UNKNOWN", CHANNEL_UNKNOWN)
        .Constant("CHANNEL_VAL", CHANNEL_VAL)
        .Constant("CHANNEL_VEC2", CHANNEL_VEC2)
        .Constant("CHANNEL_COLOR", CHANNEL_COLOR)
        .Constant("CHANNEL_BOOL", CHANNEL_BOOL)
        .Constant("CHANNEL_STRING", CHANNEL_STRING)
        .Constant("CHANNEL_VEC3", CHANNEL_VEC3)
        .Constant("INTERP_LINEAR", INTERP_LINEAR)
        .Constant("INTERP_SMOOTH", INTERP_SMOOTH)
        .Constant("INTERP_EASE", INTERP_EASE)
        .Constant("INTERP_STEP", INTERP_STEP)
        .Constant("INTERP_NOISY", INTERP_NOISY)
        .Constant("INTERP_CYCLE", INTERP_CYCLE)
        .Constant("INTERP_POSE", INTERP_POSE)
        .Constant("INTERP_EASE_IN", INTERP_EASE_IN)
        .Constant("INTERP_EASE_OUT", INTERP_EASE_OUT)
        .Constant("INTERP_BEZIER", INTERP_BEZIER)
        .Constant("INTERP_BOUNCE", INTERP_BOUNCE)
        .Constant("INTERP_ELASTIC", INTERP_ELASTIC)
        .Constant("KEY_SELECTED", KEY_SELECTED)
        .Constant("RS_POSEBM_STANDARD", RS_POSEBM_STANDARD)
        .Constant("RS_POSEBM_RELATIVETODEFAULT", RS_POSEBM_RELATIVETODEFAULT)
        .Constant("RS_POSEBM_RELATIVETOCURRENT", RS_POSEBM_RELATIVETOCURRENT)
        .Constant("FLEXI_BINDING", FLEXI_BINDING)
        .Constant("REGION_BINDING", REGION_BINDING);
}

// All four helpers write into one flat table, so the prefixes are what keep the families apart.
// SMOOTH and PEAKED have none: a new code with such a bare name would compete with every other
// name in the table, whereas INTERP_SMOOTH from the animation codes stays distinct from SMOOTH.
void BindLayerCodes(LuaModule& vexo) {
    vexo.Constant("LT_UNKNOWN", LT_UNKNOWN)
        .Constant("LT_VECTOR", LT_VECTOR)
        .Constant("LT_IMAGE", LT_IMAGE)
        .Constant("LT_GROUP", LT_GROUP)
        .Constant("LT_BONE", LT_BONE)
        .Constant("LT_SWITCH", LT_SWITCH)
        .Constant("LT_PARTICLE", LT_PARTICLE)
        .Constant("LT_NOTE", LT_NOTE)
        .Constant("LT_3D", LT_3D)
        .Constant("LT_AUDIO", LT_AUDIO)
        .Constant("LT_PATCH", LT_PATCH)
        .Constant("LT_TEXT", LT_TEXT)
        .Constant("FC_NONE", FC_NONE)
        .Constant("FC_CAMERA_X", FC_CAMERA_X)
        .Constant("FC_CAMERA_Y", FC_CAMERA_Y)
        .Constant("FC_CAMERA_Z", FC_CAMERA_Z)
        .Constant("FC_CAMERA_FREE", FC_CAMERA_FREE)
        .Constant("FC_PLANE_X", FC_PLANE_X)
        .Constant("FC_PLANE_Y", FC_PLANE_Y)
        .Constant("FC_PLANE_Z", FC_PLANE_Z)
        .Constant("FC_PLANE_FREE", FC_PLANE_FREE)
        .Constant("VECTOR3D_NONE", VECTOR3D_NONE)
        .Constant("VECTOR3D_EXTRUDE", VECTOR3D_EXTRUDE)
        .Constant("VECTOR3D_LATHE", VECTOR3D_LATHE)
        .Constant("VECTOR3D_INFLATE", VECTOR3D_INFLATE)
        .Constant("SMOOTH", SMOOTH)
        .Constant("PEAKED", PEAKED)
        .Constant("CURVE_INTERP_LEGACY", CURVE_INTERP_LEGACY)
        .Constant("CURVE_INTERP_V7", CURVE_INTERP_V7);
}

// Several families here end in the same words as codes elsewhere, such as BM_COLOR beside
// CHANNEL_COLOR, or GROUP_MASK_NONE beside FC_NONE. They are separate codes, and nothing here
// promises that two of them have equal values.
void BindCompositingCodes(LuaModule& vexo) {
    // Three of the MM_ codes have a twin ending in _INVIS: MM_ADD_MASK, MM_SUB_MASK and
    // MM_CLEAR_ADD_MASK. MM_MASKED and MM_NOTMASKED have none.
    vexo.Constant("MM_MASKED", MM_MASKED)
        .Constant("MM_NOTMASKED", MM_NOTMASKED)
        .Constant("MM_ADD_MASK", MM_ADD_MASK)
        .Constant("MM_SUB_MASK", MM_SUB_MASK)
        .Constant("MM_ADD_MASK_INVIS", MM_ADD_MASK_INVIS)
        .Constant("MM_SUB_MASK_INVIS", MM_SUB_MASK_INVIS)
        .Constant("MM_CLEAR_ADD_MASK", MM_CLEAR_ADD_MASK)
        .Constant("MM_CLEAR_ADD_MASK_INVIS", MM_CLEAR_ADD_MASK_INVIS)
        .Constant("GROUP_MASK_NONE", GROUP_MASK_NONE)
        .Constant("GROUP_MASK_SHOW_ALL", GROUP_MASK_SHOW_ALL)
        .Constant("GROUP_MASK_HIDE_ALL", GROUP_MASK_HIDE_ALL)
        .Constant("BM_NORMAL", BM_NORMAL)
        .Constant("BM_MULTIPLY", BM_MULTIPLY)
        .Constant("BM_SCREEN", BM_SCREEN)
        .Constant("BM_OVERLAY", BM_OVERLAY)
        .Constant("BM_ADD", BM_ADD)
        .Constant("BM_DIFFERENCE", BM_DIFFERENCE)
        .Constant("BM_HUE", BM_HUE)
        .Constant("BM_SATURATION", BM_SATURATION)
        .Constant("BM_COLOR", BM_COLOR)
        .Constant("BM_LUMINOSITY", BM_LUMINOSITY)
        .Constant("SM_NEAREST", SM_NEAREST)
        .Constant("SM_BILINEAR", SM_BILINEAR);
}

// The RS_ prefix is split between two helpers: the fill, line and layer styles are here, while the
// RS_POSEBM_ codes are registered with the animation codes.
void BindDrawingCodes(LuaModule& vexo) {
    // Fill and line styles are separate families even where the ending is the same: RS_FILL_CRAYON
    // and RS_LINE_CRAYON are two codes, and so are RS_FILL_HATCHED and SHADING_HATCHED.
    // RS_LINE_BLACK and RS_LINE_SKETCHY have no fill counterpart.
    vexo.Constant("PLIX_VIEW_DIRECTOR", PLIX_VIEW_DIRECTOR)
        .Constant("PLIX_VIEW_CAMERA", PLIX_VIEW_CAMERA)
        .Constant("PLIX_VIEW_PANEL", PLIX_VIEW_PANEL)
        .Constant("LDQ_WIREFRAME", LDQ_WIREFRAME)
        .Constant("LDQ_FILLS", LDQ_FILLS)
        .Constant("LDQ_OUTLINES", LDQ_OUTLINES)
        .Constant("LDQ_IMAGES", LDQ_IMAGES)
        .Constant("LDQ_IMAGES_HQ", LDQ_IMAGES_HQ)
        .Constant("LDQ_MASKING", LDQ_MASKING)
        .Constant("LDQ_TRANSPARENCY", LDQ_TRANSPARENCY)
        .Constant("LDQ_ANTIALIASING", LDQ_ANTIALIASING)
        .Constant("LDQ_BRUSHES", LDQ_BRUSHES)
        .Constant("LDQ_SHAPE_EFFECTS", LDQ_SHAPE_EFFECTS)
        .Constant("LDQ_LABELS", LDQ_LABELS)
        .Constant("LDQ_GRAY_UNSELECTED", LDQ_GRAY_UNSELECTED)
        .Constant("RS_FILL_NORMAL", RS_FILL_NORMAL)
        .Constant("RS_FILL_NONE", RS_FILL_NONE)
        .Constant("RS_FILL_BACKGROUND", RS_FILL_BACKGROUND)
        .Constant("RS_FILL_BACKGROUND_SHOWTHROUGH", RS_FILL_BACKGROUND_SHOWTHROUGH)
        .Constant("RS_FILL_CRAYON", RS_FILL_CRAYON)
        .Constant("RS_FILL_HATCHED", RS_FILL_HATCHED)
        .Constant("RS_FILL_PEN", RS_FILL_PEN)
        .Constant("RS_FILL_CHALK", RS_FILL_CHALK)
        .Constant("RS_LINE_NORMAL", RS_LINE_NORMAL)
        .Constant("RS_LINE_NONE", RS_LINE_NONE)
        .Constant("RS_LINE_BLACK", RS_LINE_BLACK)
        .Constant("RS_LINE_SKETCHY", RS_LINE_SKETCHY)
        .Constant("RS_LINE_CRAYON", RS_LINE_CRAYON)
        .Constant("RS_LINE_PEN", RS_LINE_PEN)
        .Constant("RS_LINE_CHALK", RS_LINE_CHALK)
        .Constant("RS_LAYER_NORMAL", RS_LAYER_NORMAL)
        .Constant("RS_LAYER_HEAVY_OUTLINE", RS_LAYER_HEAVY_OUTLINE)
        .Constant("RS_LAYER_CUTOUT", RS_LAYER_CUTOUT)
        .Constant("SHADING_NONE", SHADING_NONE)
        .Constant("SHADING_TOON", SHADING_TOON)
        .Constant("SHADING_HATCHED", SHADING_HATCHED)
        .Constant("SHADING_EXTRUDED_EDGE", SHADING_EXTRUDED_EDGE);
}

}  // namespace

void BindConstants(LuaModule& globals, LuaModule& vexo) {
    // These three go into `globals`, so a script names them without the module in front. Moving
    // them into `vexo` would break scripts that use the bare names.
    globals.Constant("LAYER_COMP_ACTIVATE", LAYER_COMP_ACTIVATE)
        .Constant("LAYER_COMP_DEACTIVATE", LAYER_COMP_DEACTIVATE)
        .Constant("LAYER_COMP_SET", LAYER_COMP_SET);
    BindAnimationCodes(vexo);
    BindLayerCodes(vexo);
    BindCompositingCodes(vexo);
    BindDrawingCodes(vexo);
}
