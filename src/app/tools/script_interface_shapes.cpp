/*
 * Gives scripts their calls for making shapes, copying styles, setting text and selecting points
 * by bone. The methods work on the interface's current layer, frame and document, and those that
 * need a mesh or skeleton do nothing without it. Shape creation redraws first if asked, then sends
 * a request to the layer or straight to the mesh. The style and text calls share the global
 * new-shape model, which may be null; picking and pushing a style prefer the selected style when
 * there is one.
 */
#include "app/tools/script_interface.h"
#include "base/hooks.h"
#include "base/io/qk_mem_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/insert_text_params.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/shape_builder.h"
#include "engine/outline/text_obj.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/grid_snapping.h"
#include "engine/story/point_keying.h"
#include "engine/style/selected_style.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"

namespace {

/// The stream format in which one style is copied into another.
constexpr int kStyleCopyVersion = 46;
/// InsertTextParams::fTextSize is in percent of 1/4096.
constexpr float kTextSizeUnit = 4096.0f * 100.0f;

/// Through the file form, so that every part of the style comes along and paths become relative to the document.
void CopyStyle(M_Style& source, M_Style& target, const char* docPath) {
    // When the memory stream cannot be opened, the target keeps the style it had. Version and
    // float mode are set before Save because they govern how it writes, and the rewind lets Load
    // start at the first byte.
    QK_MemStream stream;
    if (stream.OpenWrite() != 0)
        return;
    stream.SetVersion(kStyleCopyVersion);
    stream.SetExactFloats(true);
    source.Save(&stream, false, false, docPath);
    stream.Rewind();
    target.Load(&stream, false, false, docPath);
}

}  // namespace

void ScriptInterface::SnapToGrid(QK_Vector2& point) {
    // Without a layer the point stays as it came. The leading `::` reaches the free function,
    // which this method's own name would otherwise hide.
    if (fLayer)
        point = ::SnapToGrid(point, LayerView(*fLayer, fFrame), fGridSize);
}

void ScriptInterface::AddPointKeyframe(int frame, VexoLayer* layer) {
    ::AddPointKeyframe(frame, layer ? layer : fLayer);
}

int ScriptInterface::CreateShape(bool filled, bool fillBehindOutlines, int frame, bool redraw, bool matchUnfilled,
                                 bool skipFillStyle, bool skipLineStyle) {
    M_Mesh* mesh = Mesh();
    if (!mesh)
        return -1;
    // Drawing the selection tells whether its outline is closed.
    gBadSelectedShape = false;
    // The order matters: the flag is cleared, drawing may set it, and the overload below copies it
    // into the request. Without a redraw it is still false, so the selection does not count as
    // open.
    if (redraw)
        RedrawPlix();
    const int offset = fLayer->TotalTimingOffset();
    // A negative frame stands for the current document frame, converted to the layer's own time;
    // zero or more is passed on unchanged.
    if (frame < 0)
        frame = fLayer->DocToLayerFrame(fFrame);
    const int shape = CreateShape(filled, LayerAsVector(fLayer), mesh, fillBehindOutlines, frame, 0, offset,
                                  matchUnfilled, skipFillStyle, skipLineStyle);
    if (shape >= 0 && fDoc)
        fDoc->SetDirty();
    return shape;
}

// The unnamed int is ignored. Without a layer the request goes directly to the mesh, so only the
// mesh is required here.
int ScriptInterface::CreateShape(bool filled, MeshLayer* layer, M_Mesh* mesh, bool fillBehindOutlines, int frame, int,
                                 int frameOffset, bool matchUnfilled, bool skipFillStyle, bool skipLineStyle) {
    if (!mesh)
        return -1;
    ShapeRequest request{.filled = filled,
                         .fillBehindOutlines = fillBehindOutlines,
                         .frame = frame,
                         .frameOffset = frameOffset,
                         .matchUnfilled = matchUnfilled,
                         .skipFillStyle = skipFillStyle,
                         .skipLineStyle = skipLineStyle,
                         .previewWasOpen = gBadSelectedShape,
                         .isClosed = nullptr,
                         .toolStyle = true};
    return layer ? layer->CreateShape(request) : BuildShapeFromSelection(*mesh, request);
}

void ScriptInterface::ClearNewShapeActions() {
    ::ClearNewShapeActions();
}

M_Shape* ScriptInterface::NewShapeProperties() {
    return VexoGlobals::NewShapeProperties;
}

// Without a model the width is one pixel of the document's height, such as 1/720 for 720 lines, or
// 1.0 when there is no usable height to divide by.
float ScriptInterface::NewShapeLineWidth() {
    const M_Shape* model = VexoGlobals::NewShapeProperties;
    if (!model)
        return fDoc && fDoc->Height() > 0 ? 1.0f / float(fDoc->Height()) : 1.0f;
    float width = model->fMyStyle.fLineWidth;
    // The second inherited style wins over the first.
    for (const M_Style* inherited : {model->fInheritedStyle, model->fInheritedStyle2}) {
        // An inherited width counts only if that style defines one and the shape's own style does
        // not. With 0.01 undefined in the shape, 0.02 in the first style and 0.03 in the second,
        // the result is 0.03; were the 0.01 defined, it would stay.
        if (inherited && inherited->fDefineLineWidth && !model->fMyStyle.fDefineLineWidth)
            width = inherited->fLineWidth;
    }
    return width;
}

void ScriptInterface::PickStyleProperties(M_Shape* shape) {
    if (!shape)
        return;
    if (gSelectedStyle)
        CopyStyle(shape->fMyStyle, *gSelectedStyle, fDoc ? fDoc->Path() : "");
    else if (M_Shape* model = VexoGlobals::NewShapeProperties)
        model->CopyStyleProperties(shape, false, false);
}

void ScriptInterface::PushStyleProperties(M_Shape* shape) {
    if (!shape)
        return;
    // The reverse of PickStyleProperties, with the same choice of source: the selected style if
    // there is one, else the new-shape model.
    if (gSelectedStyle) {
        CopyStyle(*gSelectedStyle, shape->fMyStyle, fDoc ? fDoc->Path() : "");
    } else if (M_Shape* model = VexoGlobals::NewShapeProperties) {
        ClearNewShapeActions();
        shape->CopyStyleProperties(model, false, false);
    }
}

void ScriptInterface::InsertText(const char* text, const char* fontName, bool fill, bool stroke, bool oneFill,
                                 bool centred, int lineOffset) {
    if (!Mesh())
        return;
    InsertTextParams params;
    params.fText = text;
    params.fFontName = fontName;
    params.fFill = fill;
    params.fStroke = stroke;
    params.fOneShape = oneFill;
    params.fJustification = centred ? InsertTextParams::kCenter : InsertTextParams::kLeft;
    if (M_Shape* model = VexoGlobals::NewShapeProperties) {
        // Model colours can change over time, so they are read at the current frame; the line
        // width has a single value.
        params.fLineCol = model->fMyStyle.fLineCol.GetValue(fFrame);
        params.fFillCol = model->fMyStyle.fFillCol.GetValue(fFrame);
        params.fLineWidth = model->fMyStyle.fLineWidth;
    } else {
        params.fLineCol = VexoGlobals::LineCol;
        params.fFillCol = VexoGlobals::FillCol;
        params.fLineWidth = VexoGlobals::LineWidth;
    }
    params.fLeading = 0;
    params.fKerning = 0;
    params.fTextSize = 0;
    InsertText(&params, lineOffset);
}

void ScriptInterface::InsertText(InsertTextParams* params, int lineOffset) {
    M_Mesh* mesh = Mesh();
    if (!mesh || !params || !fDoc)
        return;
    // A scale that is not positive is the builder's own.
    const float scale = params->fTextSize == 0 ? -1.0f : float(params->fTextSize) / kTextSizeUnit;
    // The scale is the text size divided by 409600: a size of 204800 gives 0.5, while 0 becomes
    // -1.
    TextObj builder(mesh, fLayer->DocToLayerFrame(fFrame), scale);
    // A text too long to set leaves the mesh as it was; the script's author is told why.
    if (const TextOutlineCount count = builder.CreateTextObject(*params, fDoc->Height(), lineOffset); !count.Fits())
        PrintScriptError(TextLayer::TooLongNotice(count));
}

void ScriptInterface::UpdateBonePointSelection() {
    M_Mesh* mesh = Mesh();
    M_Skeleton* skeleton = ParentSkeleton();
    if (!mesh || !skeleton)
        return;
    int boneID = -1;
    // The loop ends at the first selected bone, so with bones 2 and 5 selected only the points of
    // bone 2 are chosen.
    for (int id = 0; id < skeleton->GetNumBones() && boneID < 0; ++id) {
        if (skeleton->GetBone(id)->fSelected)
            boneID = id;
    }
    // Without this exit the loop below would compare parents with -1 and select any point that
    // holds that value.
    if (boneID < 0) {
        mesh->SelectNone();
        return;
    }
    for (int id = 0; id < mesh->GetNumPoints(); ++id) {
        M_Point* point = mesh->GetPoint(id);
        point->fSelected = point->fParent == boneID;
    }
}
