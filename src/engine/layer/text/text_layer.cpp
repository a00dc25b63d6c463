#include "engine/layer/text/text_layer.h"

#include <algorithm>
#include <cmath>

#include "base/text/app_strings.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/text/qk_word_balloon.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/outline/text_obj.h"
#include "engine/vexo_globals.h"

namespace {

/// Layer units for each font unit, at a text size of 1 percent.
constexpr float kScalePerPercent = 1.0f / 4096 / 100;

// The longer side of the picture that stands in for the text.
constexpr int kLeastPictureSide = 32;
constexpr int kMostPictureSide = 1024;

/// Of a text named in a message.
constexpr size_t kOpeningBytes = 40;

void CenterOnOrigin(M_Mesh& mesh) {
    QK_BBox box;
    for (const auto& point : mesh.Points())
        box.AccumulatePoint(point->fPos);
    for (const auto& point : mesh.Points()) {
        point->fPos -= box.Center2D();
        point->fAnimPos.SetValue(0, point->fPos);
    }
}

}  // namespace

QK_String TextLayer::Opening(const QK_String& text, size_t bytes) {
    std::string_view view = text.View();
    if (view.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(view[end]) & 0xC0) == 0x80)
        --end;
    return QK_String(std::string(view.substr(0, end)) + "\u2026");
}

TextLayer::TextLayer() : fTextParams(VexoGlobals::InsertText), fMeshLayer(std::make_unique<MeshLayer>()) {
    fMeshLayer->fHostLayer = this;
}

TextLayer::~TextLayer() = default;

const char* TextLayer::Name() const {
    QK_String name = fTextParams.fText;
    name.Trim('"');
    if (name.IsEmpty())
        name = AppString("/Layers/TextLayer/TextLayer=(Text Layer)");
    name.ReplaceChar('\n', ' ');
    if (name != fShownName)  // Else what earlier calls returned stays good.
        fShownName = std::move(name);
    return fShownName;
}

void TextLayer::SetDoc(VexoDoc* doc) {
    VexoLayer::SetDoc(doc);
    fMeshLayer->SetDoc(doc);
}

void TextLayer::SetTextParams(const InsertTextParams* params) {
    if (!params)
        return;
    fTextParams = *params;
    fOutlineCount = {};
    Mesh()->Empty();
    FreeCachedImage();
    fExportImagePath = "";
}

void TextLayer::ChangeTextParams(const InsertTextParams& params) {
    // The art follows the font's name; its place in the font list is the dialog's alone.
    InsertTextParams compared = params;
    compared.fFontIndex = fTextParams.fFontIndex;
    if (compared == fTextParams)
        fTextParams = params;  // A zero may change its sign.
    else
        SetTextParams(&params);
}

void TextLayer::SetTextLayerStyleNames(const char* name, const char* name2) {
    if (name)
        fTextParams.fInheritedStyleName = name;
    if (name2)
        fTextParams.fInheritedStyleName2 = name2;
}

MeshLayer* TextLayer::GetMeshLayer() const {
    if (fStoredArt)
        ReadStoredArt();
    return fMeshLayer.get();
}

M_Mesh* TextLayer::Mesh() const {
    return GetMeshLayer()->Mesh();
}

void TextLayer::UpdateMesh() {
    UpdateMesh(fDoc ? fDoc->Height() : 0);
}

void TextLayer::UpdateMesh(int docHeight) {
    M_Mesh& mesh = *Mesh();
    // A text found too long is not measured again until it changes.
    if (mesh.GetNumPoints() > 0 || !fDoc || fTextParams.fText.IsEmpty() || IsTooLong())
        return;
    fOutlineCount = MakeArt(fTextParams, docHeight);
    if (IsTooLong()) {
        mesh.Empty();
        InsertTextParams notice = fTextParams;
        notice.fText = TooLongLine(fOutlineCount);
        MakeArt(notice, docHeight);
    }
    CenterOnOrigin(mesh);
    fMeshLayer->UpdateCurFrame(false);
}

TextOutlineCount TextLayer::MakeArt(const InsertTextParams& params, int docHeight) {
    M_Mesh& mesh = *Mesh();
    QK_BBox region;
    const bool inBalloon = QK_WordBalloon::CreateBalloon(params, &mesh, region, fDoc->Path());
    const int balloonShapes = mesh.GetNumShapes();
    const int balloonPoints = mesh.GetNumPoints();
    const TextOutlineCount count =
        TextObj(&mesh, 0, float(params.fTextSize) * kScalePerPercent).CreateTextObject(params, docHeight, 0);
    if (mesh.GetNumShapes() > balloonShapes) {
        StyleText(balloonShapes, params);
        if (inBalloon)
            QK_WordBalloon::AdjustMeshForText(params, &mesh, balloonPoints, region);
    }
    return count;
}

namespace {

/// The translation is text, not a format: only its "%1" and "%2" are replaced.
QK_String WithCounts(const char* text, const TextOutlineCount& count) {
    QK_String filled = text;
    filled.ReplaceString("%1", std::to_string(count.characters).c_str());
    filled.ReplaceString("%2", std::to_string(count.MostCharacters()).c_str());
    return filled;
}

}  // namespace

QK_String TextLayer::TooLongNotice(const TextOutlineCount& count) {
    if (count.Fits())
        return {};
    return WithCounts(AppString("/Layers/TextLayer/TooLong=This text is too long to draw: it has %1 characters, and a "
                                "text layer holds about %2 in this font."),
                      count);
}

QK_String TextLayer::TooLongCounts(const TextOutlineCount& count) {
    if (count.Fits())
        return {};
    return WithCounts(
        AppString(
            "/Layers/TextLayer/TooLongCounted=It has %1 characters, and a text layer holds about %2 in this font."),
        count);
}

QK_String TextLayer::TooLongLine(const TextOutlineCount& count) {
    // Short, since it takes the size and the place that the text would have had.
    return QK_String(AppString("/Layers/TextLayer/TooLongShown=Text too long to draw")) + "\n" +
           WithCounts(AppString("/Layers/TextLayer/TooLongCounts=(%1 characters, about %2 fit)"), count);
}

/// The new shapes took after the style for new shapes; a text layer's look is its settings' alone.
void TextLayer::StyleText(int firstShape, const InsertTextParams& params) {
    for (int id = firstShape; id < Mesh()->GetNumShapes(); ++id) {
        M_Shape& shape = *Mesh()->GetShape(id);
        shape.MakePlain();
        shape.fMyStyle.fFillCol.SetValue(0, params.fFillCol);
        shape.fMyStyle.fLineCol.SetValue(0, params.fLineCol);
        shape.fMyStyle.fLineWidth = params.fLineWidth;
        shape.fInheritedStyleName = params.fInheritedStyleName;
        shape.fInheritedStyleName2 = params.fInheritedStyleName2;
        // No name is no style, though a style may have none.
        const auto styleOf = [this](const QK_String& name) { return name.IsEmpty() ? nullptr : fDoc->Style(name); };
        shape.fInheritedStyle = styleOf(shape.fInheritedStyleName);
        shape.fInheritedStyle2 = styleOf(shape.fInheritedStyleName2);
    }
}

void TextLayer::SetCurFrame(int docFrame) {
    VexoLayer::SetCurFrame(docFrame);
    RunLayerScript();
}

QK_BBox TextLayer::Bounds(int frame) {
    UpdateMesh();
    return GetMeshLayer()->Bounds(frame);
}

void TextLayer::ShareMasking() {
    fMeshLayer->SetMaskingMode(fMaskingMode);
    fMeshLayer->SetMaskExpansion(fMaskExpansion);
}

int TextLayer::PictureSide(int frame) {
    // How many times larger than its own units the layer and the groups around it draw the text.
    float scale = 1;
    for (VexoLayer* layer = this; layer; layer = layer->Parent()) {
        const QK_Vector3 own = layer->fScale.GetValue(layer->DocToLayerFrame(frame));
        scale *= std::max(std::abs(own.x), std::abs(own.y));
    }
    QK_BBox bounds = PictureBounds(frame);
    if (!bounds.IsUnset() && std::isfinite(scale) && scale > 0) {
        const QK_Vector3 center = bounds.Center();
        bounds.fMin = center + (bounds.fMin - center) * scale;
        bounds.fMax = center + (bounds.fMax - center) * scale;
    }
    return PictureLongSide(bounds, kLeastPictureSide, kMostPictureSide);
}

bool TextLayer::EnsurePicture() {
    // A text scaled up is drawn from a picture as many times larger, so that it shows as sharp as the export draws it;
    // a picture made before it was scaled up is made again.
    constexpr int kGrowthToRedraw = 5;  ///< In quarters: a picture a quarter too small is made again.
    const int frame = CurDocFrame();
    const int side = PictureSide(frame);
    if (!fCachedImage.IsValid() || side * 4 > fCachedPictureSide * kGrowthToRedraw) {
        const bool wasClean = !fDoc->IsDirty();
        fCachedPictureSide = side;
        CacheLayerImage(frame, side, side, true);
        if (wasClean)
            fDoc->SetClean();
    }
    return fCachedImage.IsValid();
}

void TextLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* scratch, VexoLayerDrawMode* mode, VexoLayer* current,
                       VexoDrawStatus* status, VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    if (mode->IsOnionSkin())
        return;
    RunLayerScript();
    UpdateMesh();
    ShareMasking();

    const bool asPicture = g->OpenGLMode() && fDoc && EnsurePicture();
    if (asPicture)
        DrawMeWithCachedImage(doc, g, scratch, mode, current, status, options);
    else
        fCachedTexture.Release();

    g->Push();
    ApplyLayerTransform(doc, g);
    if (!asPicture && Mesh()->GetNumShapes() > 0)
        fMeshLayer->DrawMe(doc, g, scratch, mode, current, status, options);
    if (mode->fType == kDrawOverlay && ConstructionCurvesOn(nullptr)) {
        const bool usualSmoothing = g->Smoothing();
        g->SetSmoothing(true);
        g->SetColor(VexoGlobals::InacCol);
        g->DrawAxis(fOrigin.x, fOrigin.y);
        g->SetSmoothing(usualSmoothing);
    }
    g->Pop();
}

int TextLayer::CountRenderPasses() {
    UpdateMesh();
    return GetMeshLayer()->CountRenderPasses();
}

void TextLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                         VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    UpdateMesh();
    ShareMasking();
    g->Push();
    ApplyCameraImmuneParentTransform(doc->CurFrame(), g);
    fMeshLayer->RenderMe(doc, g, target, scratch, pass, options);
    g->Pop();
}

bool TextLayer::ReportsTouchedPixels() const {
    return GetMeshLayer()->ReportsTouchedPixels();
}

std::vector<TooLongText> FindTooLongTexts(LayerSpan layers) {
    std::vector<TooLongText> found;
    ForEachLayer(layers, [&found](VexoLayer& layer) {
        if (layer.LayerType() != LT_TEXT)
            return;
        auto& text = static_cast<TextLayer&>(layer);
        // Art left for later has shapes, which the text is not made into again: one too long is stored without any.
        if (!text.ArtIfRead())
            return;
        text.UpdateMesh();
        if (text.IsTooLong())
            found.push_back({TextLayer::Opening(text.TextParams().fText, kOpeningBytes),
                             TextLayer::TooLongNotice(text.OutlineCount()),
                             TextLayer::TooLongCounts(text.OutlineCount())});
    });
    return found;
}
