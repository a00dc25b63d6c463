/*
 * Exposes the text insertion parameters, the QK_SecureAccess class and the program-wide settings
 * of VexoGlobals to scripts. BindSettings is the entry point and the one place that uses both
 * modules: the text parameters go into the globals, the other two classes into the package's own
 * table. The long list of settings is split over two helpers, which receive the same open LuaClass
 * by reference and add to it in turn.
 */
#include "base/io/qk_secure_access.h"
#include "engine/vexo_globals.h"
#include "script/vexo/vexo_families.h"

namespace {

// Script names are the member names without their leading f, with two exceptions: "Font" is
// fFontIndex, next to "FontName" for fFontName, and "OneFill" is fOneShape. Keep these two in mind
// when searching from a script to the C++ member. The class is registered in the module passed as
// globals, so scripts do not look for it inside VEXO.
void BindTextParams(LuaModule& globals) {
    LuaClass<InsertTextParams>(globals, "InsertTextParams")
        .Field("Font", &InsertTextParams::fFontIndex)
        .Field("FontName", &InsertTextParams::fFontName)
        .Field("Text", &InsertTextParams::fText)
        .Field("Justification", &InsertTextParams::fJustification)
        .Field("Fill", &InsertTextParams::fFill)
        .Field("Stroke", &InsertTextParams::fStroke)
        .Field("OneFill", &InsertTextParams::fOneShape)
        .Field("CenterH", &InsertTextParams::fCenterH)
        .Field("LineCol", &InsertTextParams::fLineCol)
        .Field("FillCol", &InsertTextParams::fFillCol)
        .Field("LineWidth", &InsertTextParams::fLineWidth)
        .Field("Leading", &InsertTextParams::fLeading)
        .Field("Kerning", &InsertTextParams::fKerning)
        .Field("MakeLayer", &InsertTextParams::fMakeLayer)
        .Field("BalloonStyle", &InsertTextParams::fBalloonStyle)
        .Field("BalloonFill", &InsertTextParams::fBalloonFill)
        .Field("BalloonStroke", &InsertTextParams::fBalloonStroke)
        .Field("BalloonSize", &InsertTextParams::fBalloonSize)
        .Field("BalloonLineWidth", &InsertTextParams::fBalloonLineWidth)
        .Field("BalloonLineCol", &InsertTextParams::fBalloonLineCol)
        .Field("BalloonFillCol", &InsertTextParams::fBalloonFillCol)
        .Field("BalloonSizeProportional", &InsertTextParams::fBalloonSizeProportional)
        .Field("BalloonPoses", &InsertTextParams::fBalloonPoses)
        .Field("TextSize", &InsertTextParams::fTextSize)
        .Field("BalloonFlipV", &InsertTextParams::fBalloonFlipV)
        .Field("BalloonFlipH", &InsertTextParams::fBalloonFlipH);
}

// These entries use ClassField instead of Field, as they belong to VexoGlobals itself and not to
// one object of it. The class is taken by reference because BindDefaults goes on adding to the
// same one afterwards; this function neither opens nor finishes it.
void BindEditorSettings(LuaClass<VexoGlobals>& settings) {
    settings.ClassField("BackCol", &VexoGlobals::BackCol)
        .ClassField("ElemCol", &VexoGlobals::ElemCol)
        .ClassField("SelCol", &VexoGlobals::SelCol)
        .ClassField("InacCol", &VexoGlobals::InacCol)
        .ClassField("GridCol", &VexoGlobals::GridCol)
        .ClassField("CameraShadeCol", &VexoGlobals::CameraShadeCol)
        .ClassField("CameraBoundsCol", &VexoGlobals::CameraBoundsCol)
        .ClassField("GuideCol", &VexoGlobals::GuideCol)
        .ClassField("CameraTargetCol", &VexoGlobals::CameraTargetCol)
        .ClassField("QualityFlags", &VexoGlobals::QualityFlags)
        .ClassField("NTSCSafe", &VexoGlobals::NTSCSafe)
        .ClassField("HideOffscreen", &VexoGlobals::HideOffscreen)
        .ClassField("PreferredFormat", &VexoGlobals::PreferredFormat)
        .ClassField("ZoomBox", &VexoGlobals::ZoomBox)
        .ClassField("UseMasterAnimChannel", &VexoGlobals::UseMasterAnimChannel)
        .ClassField("UseSMPTE", &VexoGlobals::UseSMPTE)
        .ClassField("UseDegreesInTimeline", &VexoGlobals::UseDegreesInTimeline)
        .ClassField("AutoLockKeys", &VexoGlobals::AutoLockKeys)
        .ClassField("InlineLayerNaming", &VexoGlobals::InlineLayerNaming)
        .ClassField("MarkZero", &VexoGlobals::MarkZero)
        .ClassField("DisableDrawingToolsNonZero", &VexoGlobals::DisableDrawingToolsNonZero)
        .ClassField("DisableAudioFeedback", &VexoGlobals::DisableAudioFeedback)
        .ClassField("ShowDocumentTabs", &VexoGlobals::ShowDocumentTabs)
        .ClassField("ShowPlayContolsAndViewSettings", &VexoGlobals::ShowPlayContolsAndViewSettings)
        .ClassField("GridOn", &VexoGlobals::GridOn)
        .ClassField("GridSnapping", &VexoGlobals::GridSnapping)
        .ClassField("GridSize", &VexoGlobals::GridSize)
        .ClassField("FrameSkipping", &VexoGlobals::FrameSkipping)
        .ClassField("EnableBoneDynamics", &VexoGlobals::EnableBoneDynamics)
        .ClassField("PlixViewMode", &VexoGlobals::PlixViewMode)
        .ClassField("PlixSplitWidth", &VexoGlobals::PlixSplitWidth)
        .ClassField("FBXPreviewMode", &VexoGlobals::FBXPreviewMode)
        .ClassField("PlayStart", &VexoGlobals::PlayStart)
        .ClassField("PlayEnd", &VexoGlobals::PlayEnd)
        .ClassField("MuteSoundtrack", &VexoGlobals::MuteSoundtrack)
        .ClassField("RescaleSoundtrack", &VexoGlobals::RescaleSoundtrack)
        .ClassField("TopStatusBar", &VexoGlobals::TopStatusBar)
        .ClassField("BeginnerMode", &VexoGlobals::BeginnerMode)
        .ClassField("EditMultipleKeys", &VexoGlobals::EditMultipleKeys)
        .ClassField("HighlightSelectedShapes", &VexoGlobals::HighlightSelectedShapes)
        .ClassField("SelectedShapeCheckerboard", &VexoGlobals::SelectedShapeCheckerboard)
        .ClassField("ConfirmRevertDocument", &VexoGlobals::ConfirmRevertDocument);
}

// LineCol, FillCol and LineWidth also occur in InsertTextParams, but there they are members of
// each parameter object, while here they are settings of the class. A script that changes one does
// not touch the other. NewShapeProperties is a property with two lambdas instead of a plain class
// field: the getter reads the static member anew at each access, so it reflects later assignments
// from C++ too, and the setter takes a LuaNullable, so that a script can assign nil as well as a
// shape.
void BindDefaults(LuaClass<VexoGlobals>& settings) {
    settings.ClassField("FillCol", &VexoGlobals::FillCol)
        .ClassField("LineCol", &VexoGlobals::LineCol)
        .ClassField("LineWidth", &VexoGlobals::LineWidth)
        .ClassField("ToolFillCol", &VexoGlobals::ToolFillCol)
        .ClassField("ToolLineCol", &VexoGlobals::ToolLineCol)
        .ClassField("ToolLineWidth", &VexoGlobals::ToolLineWidth)
        .ClassField("ScaleCompensation", &VexoGlobals::ScaleCompensation)
        .ClassField("GapFilling", &VexoGlobals::GapFilling)
        .ClassField("CurveInterpretation", &VexoGlobals::CurveInterpretation)
        .ClassField("ImageSamplingMode", &VexoGlobals::ImageSamplingMode)
        .ClassField("ConstructionCurvesOn", &VexoGlobals::ConstructionCurvesOn)
        .ClassField("InsertText", &VexoGlobals::InsertText)
        .ClassField("AutoNaming", &VexoGlobals::AutoNaming)
        .ClassField("DefaultInterp", &VexoGlobals::DefaultInterp)
        .ClassField("ProjWidth", &VexoGlobals::ProjWidth)
        .ClassField("ProjHeight", &VexoGlobals::ProjHeight)
        .ClassField("ProjFPS", &VexoGlobals::ProjFPS)
        .ClassField("ProjStart", &VexoGlobals::ProjStart)
        .ClassField("ProjEnd", &VexoGlobals::ProjEnd)
        .ClassField("ProjBackCol", &VexoGlobals::ProjBackCol)
        .ClassField("ProjDofEnabled", &VexoGlobals::ProjDofEnabled)
        .ClassField("ProjDofDistance", &VexoGlobals::ProjDofDistance)
        .ClassField("ProjDofRange", &VexoGlobals::ProjDofRange)
        .ClassField("ProjDofBlur", &VexoGlobals::ProjDofBlur)
        .ClassField("ProjEnable3D", &VexoGlobals::ProjEnable3D)
        .ClassField("ProjDepthSort", &VexoGlobals::ProjDepthSort)
        .ClassField("ProjDistanceSort", &VexoGlobals::ProjDistanceSort)
        .ClassField("ProjNoise", &VexoGlobals::ProjNoise)
        .ClassField("ProjRenderStyleFill", &VexoGlobals::ProjRenderStyleFill)
        .ClassField("ProjRenderStyleLine", &VexoGlobals::ProjRenderStyleLine)
        .ClassField("ProjRenderStyleLayer", &VexoGlobals::ProjRenderStyleLayer)
        .ClassField("CharWizLineWidth", &VexoGlobals::CharWizLineWidth)
        .ClassProperty(
            "NewShapeProperties", [] { return VexoGlobals::NewShapeProperties; },
            [](LuaNullable<M_Shape> shape) { VexoGlobals::NewShapeProperties = shape; });
}

}  // namespace

// Both modules are needed because the classes registered here do not all live in one table. The
// order of the two arguments matters and the compiler cannot check it, since they have the same
// type: swapping them would move each class into the other table.
void BindSettings(LuaModule& globals, LuaModule& vexo) {
    BindTextParams(globals);
    // This class is complete in one statement, so a temporary LuaClass is enough; the settings
    // below need a named one.
    LuaClass<QK_SecureAccess>(vexo, "QK_SecureAccess")
        .Method("AddUser", &QK_SecureAccess::AddUser)
        .Method("RemoveUser", &QK_SecureAccess::RemoveUser);
    // Named so that it outlives the statement and both helpers can extend it. Opening VexoGlobals
    // separately in each helper would register the class twice instead of filling one
    // registration.
    LuaClass<VexoGlobals> settings(vexo, "VexoGlobals");
    BindEditorSettings(settings);
    // Both lists end up as keys of one class, so a name may appear in just one of them. That is
    // why the document defaults carry a prefix where they would collide: BackCol is in the first
    // list and ProjBackCol in this one.
    BindDefaults(settings);
}
