// Importing Illustrator and SVG files into a layer of the document.

#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/outline/outline_import.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

// Both noise values are given in pixels and stored as fractions of the document height: at a
// height of 720, the amplitude is 6 / 720, about 0.0083, and the scale 48 / 720, about 0.067.
constexpr float kNoiseAmplitudePixels = 6;
constexpr float kNoiseScalePixels = 48;

// The drawing layer comes first because, for a frame-by-frame switch layer, it is the child active
// at the current frame rather than the switch itself. Null means that neither layer has a mesh to
// import into.
M_Mesh* MeshBeingEdited(const VexoDoc& doc) {
    for (const VexoLayer* layer : {doc.DrawingLayer(), doc.SelLayer()}) {
        if (M_Mesh* mesh = layer ? layer->VectorMesh() : nullptr)
            return mesh;
    }
    return nullptr;
}

/// A layer named after the file, which appears at the current frame.
std::unique_ptr<MeshLayer> NewArtLayer(VexoDoc& doc, const char* path) {
    auto layer = std::make_unique<MeshLayer>();
    layer->SetName(QK_Path(path).AbsolutePath().Name());
    layer->fVisibility.SetValue(0, false);
    // Set after the value for frame 0, so that when the current frame is itself 0 the layer ends
    // up visible.
    layer->fVisibility.SetValue(doc.CurFrame(), true);
    layer->fNoiseAmp = kNoiseAmplitudePixels / doc.Height();
    layer->fNoiseScale = kNoiseScalePixels / doc.Height();
    layer->SetDoc(&doc);
    return layer;
}

/// Into the current panel or page; without those, above the selected layer.
VexoLayer* Place(VexoDoc& doc, std::unique_ptr<VexoLayer> layer) {
    // The panel is tried before the page, so art lands in the innermost container there is.
    for (VexoLayer* container : {PlixUtils::CurrentPanel(&doc), PlixUtils::CurrentPage(&doc)}) {
        if (GroupLayer* group = AsGroup(container))
            return group->AddLayer(std::move(layer), true);
    }
    // The selected layer's own group takes the new layer next to it. A selected layer at the top
    // level, or no selection, leads to the document's own list.
    VexoLayer* selected = doc.SelLayer();
    if (GroupLayer* parent = selected ? AsGroup(selected->Parent()) : nullptr)
        return parent->InsertLayer(std::move(layer), selected, true, true);
    return doc.InsertLayer(std::move(layer), selected, true, true);
}

bool ImportOutlines(VexoDoc& doc, OutlineFormat format, const char* path, bool intoNewLayer,
                    const OutlineImportOptions& options) {
    // Even when the caller asks for no new layer, one is made if there is no mesh to edit.
    M_Mesh* mesh = intoNewLayer ? nullptr : MeshBeingEdited(doc);
    std::unique_ptr<MeshLayer> newLayer = mesh ? nullptr : NewArtLayer(doc, path);
    if (newLayer)
        mesh = newLayer->Mesh();
    // On failure a new layer is still owned here and goes away unplaced, and the document is not
    // marked as changed.
    if (ImportOutlineFile(*mesh, format, path, doc.Height(), options) != OutlineImportResult::Imported)
        return false;

    if (newLayer) {
        // Ownership moves to the document, and newLayer is empty from here on; the returned
        // pointer is the one to use.
        VexoLayer* layer = Place(doc, std::move(newLayer));
        layer->ShowConstructionCurves(false);
        doc.SetSelLayer(layer, false, true);
        if (VexoGlobals::AutoCenterNewLayers)
            layer->AlignWithCamera(doc.CurFrame(), &doc, true);
    }
    doc.SetDirty();
    if (options.progress)
        options.progress(true, 1);
    return true;
}

}  // namespace

bool VexoDoc::ImportIllustrator(const char* path, bool newLayer, rgb_color* fillColor, bool limitSubdivision,
                                bool normalize, ImportProgress progress, bool noPointLimit, QK_String* reason,
                                QK_BBox* drawingFrame) {
    // The braces fill the options by position, with normalize ahead of limitSubdivision, the
    // reverse of the parameter order. Both are bool, so a mix-up would compile without complaint.
    return ImportOutlines(*this, OutlineFormat::Illustrator, path, newLayer,
                          {fillColor, normalize, limitSubdivision, noPointLimit, progress, reason, drawingFrame});
}

bool VexoDoc::ImportSVG(const char* path, bool newLayer, rgb_color* fillColor, bool limitSubdivision, bool normalize,
                        ImportProgress progress, bool noPointLimit, QK_String* reason, QK_BBox* drawingFrame) {
    return ImportOutlines(*this, OutlineFormat::SVG, path, newLayer,
                          {fillColor, normalize, limitSubdivision, noPointLimit, progress, reason, drawingFrame});
}
