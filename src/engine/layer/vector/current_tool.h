#pragma once

#include "engine/document/vexo_doc.h"

// The tools for which vector layers draw differently.
inline constexpr const char* kBindPointsTool = "QK_BindPoints";
inline constexpr const char* kCurveProfileTool = "QK_CurveProfile";
inline constexpr const char* kEyedropperTool = "QK_Eyedropper";
inline constexpr const char* kFollowCurveTool = "QK_FollowCurve";
inline constexpr const char* kFreehandTool = "QK_Freehand";
inline constexpr const char* kSelectShapeTool = "QK_SelectShape";

/// Whether the user is to pick a curve, which may be of any layer.
inline bool IsCurveToolActive(const VexoDoc& doc) {
    return doc.fCurrentToolName == kFollowCurveTool || doc.fCurrentToolName == kCurveProfileTool;
}
