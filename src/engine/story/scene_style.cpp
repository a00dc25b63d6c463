/*
 * Holds the look of a page's panels, keeps it in the page's metadata and puts it on panel shapes.
 * The fill and stroke settings are stored as plain values, the style as Base64 text together with
 * the stream version needed to read it. Reading starts from the defaults and replaces what the
 * message has. A panel's inherit flag is metadata too, and setting it copies the page's style into
 * the shapes at that moment.
 */
#include "engine/story/scene_style.h"

#include <cstdlib>

#include "base/io/qk_mem_stream.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/panel_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"

namespace {

constexpr const char* kFillKey = "panelFill";
constexpr const char* kStrokeKey = "panelStroke";
constexpr const char* kStrokeWidthKey = "panelStrokeWidth";
constexpr const char* kStyleKey = "panelBrush";  // The style's text form, in Base64.
constexpr const char* kStyleVersionKey = "version";

std::unique_ptr<M_Style> DecodeStyle(const char* base64, int version, const char* docPath) {
    void* bytes = nullptr;
    int size = 0;
    QK_String::DataFromBase64EncodedString(base64, &bytes, &size);
    // The decoded buffer belongs to this function. The guard is declared before the stream, so the
    // stream is destroyed first and the bytes outlive it.
    const ScopeGuard release([bytes] { std::free(bytes); });

    QK_MemStream stream;
    stream.SetVersion(version);
    auto style = std::make_unique<M_Style>();
    if (stream.OpenRead(static_cast<const char*>(bytes), size) != kResultOk ||
        !style->Load(&stream, false, false, docPath))
        return nullptr;
    return style;
}

}  // namespace

void CopyBrush(const M_Style& from, M_Style& to) {
    M_Brush* brush = from.fBrushName.IsEmpty() ? nullptr : M_Brush::FindBrush(from.fBrushName);
    if (brush)
        brush->Image();  // Whether it has colours is known once it is loaded.
    // The brush that was found decides both name and colour flag; without one, both are reset, so
    // no name is left that leads nowhere. The stamping settings are copied either way.
    to.fBrushName = brush ? brush->fName : QK_String();
    to.fBrushIsColor = brush && brush->fIsColor;
    to.fBrushAlign = from.fBrushAlign;
    to.fBrushJitter = from.fBrushJitter;
    to.fBrushSpacing = from.fBrushSpacing;
    to.fBrushTint = from.fBrushTint;
    // Randomizing is turned off whatever `from` has.
    to.fBrushRandomize = false;
    to.ClearBrushCache();
}

SceneStyle::SceneStyle() : fPanelStrokeWidth(VexoGlobals::LineWidth), fPanelStyle(std::make_unique<M_Style>()) {}

// Defined here because the header only declares M_Style, and deleting it through the unique_ptr
// needs the full type.
SceneStyle::~SceneStyle() = default;

std::unique_ptr<QK_Message> SceneStyle::GetAsQK_Message() const {
    QK_MemStream stream;
    OpenForCopying(stream, nullptr);
    fPanelStyle->Save(&stream, false, false, nullptr);

    auto message = std::make_unique<QK_Message>();
    message->Set(kFillKey, fPanelFill);
    message->Set(kStrokeKey, fPanelStroke);
    message->Set(kStrokeWidthKey, fPanelStrokeWidth);
    message->Set(kStyleKey, QK_String::Base64EncodedStringFromData(stream.RawData(), stream.FileSize()).Buffer());
    message->Set(kStyleVersionKey, stream.Version());
    return message;
}

void SceneStyle::SetFromQK_Message(const VexoDoc* doc, const QK_Message& message) {
    message.Get(kFillKey, &fPanelFill);
    message.Get(kStrokeKey, &fPanelStroke);
    message.Get(kStrokeWidthKey, &fPanelStrokeWidth);
    // Text without its version cannot be decoded, so both keys are needed. When one is missing, or
    // decoding fails, the old style stays, though the fill, stroke and width above may already
    // have changed.
    if (!message.HasKey(kStyleKey) || !message.HasKey(kStyleVersionKey))
        return;
    if (auto style =
            DecodeStyle(message.GetString(kStyleKey), message.GetInt(kStyleVersionKey), doc ? doc->Path() : nullptr))
        fPanelStyle = std::move(style);
}

void SceneStyle::ApplyTo(M_Shape& shape, float scale) const {
    M_Style& style = shape.fMyStyle;
    shape.fHasFill = fPanelFill;
    shape.fHasOutline = fPanelStroke;
    style.fFillCol.SetValue(0, fPanelStyle->fFillCol.GetValue(0));
    style.fLineCol.SetValue(0, fPanelStyle->fLineCol.GetValue(0));
    // Scaling the panel multiplies the width again: 0.02 at scale 2 is stored as 0.01 and looks
    // 0.02 wide. The scale must not be zero.
    style.fLineWidth = fPanelStrokeWidth / scale;
    CopyBrush(*fPanelStyle, style);
    // The colours were written at frame 0; the style is then set to the frame its fill was already
    // on.
    style.SetCurFrame(style.fFillCol.CurFrame());
}

std::unique_ptr<SceneStyle> PlixUtils::PageStyle(const VexoLayer* page) {
    if (!IsPage(page))
        return nullptr;
    // A page that has stored nothing yields the defaults, so null only means that this is no page.
    auto style = std::make_unique<SceneStyle>();
    if (const QK_Message* stored = page->Metadata()->GetMessage(kSceneStyleKey))
        style->SetFromQK_Message(page->Doc(), *stored);
    return style;
}

void PlixUtils::SetPageStyle(VexoLayer* page, const SceneStyle& style) {
    if (IsPage(page))
        page->Metadata()->Set(kSceneStyleKey, style.GetAsQK_Message());
}

bool PlixUtils::PanelInheritsDefaultStyle(const VexoLayer* panel) {
    return IsPanel(panel) && panel->Metadata()->GetBool(kPanelInheritsStyleKey);
}

void PlixUtils::SetPanelInheritsDefaultStyle(VexoLayer* panel, bool on) {
    if (!IsPanel(panel))
        return;
    // An edit-only panel never inherits, even when asked to. Turning the flag off leaves the
    // shapes with the look they have.
    const bool inherits = on && !panel->IsEditOnly();
    panel->Metadata()->Set(kPanelInheritsStyleKey, inherits);
    if (!inherits)
        return;
    const std::unique_ptr<SceneStyle> style = PageStyle(panel->Parent());
    for (const auto& shape : PanelMesh(panel)->Shapes())
        style->ApplyTo(*shape, MeanPanelScale(*panel));
}
