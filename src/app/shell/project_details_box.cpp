/*
 * Collects the settings that a project would start with, from the program's defaults or from a
 * document, and shows them as rows of label and value in the project wizard. A ProjectDetails is a
 * plain copy that keeps no hold on the document it was read from. The box creates its widgets
 * once, in its constructor, and Show only puts new values into them; Clear goes through Show as
 * well.
 */
#include "app/shell/project_details_box.h"

#include <cmath>

#include "app/dialogs/proj_dlog.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/story_settings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layout_view.h"

namespace {

// The widths of the values.
constexpr int kNameWidth = 170;
constexpr int kNumberWidth = 40;
constexpr int kWordWidth = 50;

/// Only shows its colour.
class BGColorSwatch : public QK_ColorSwatch {
public:
    // The base class has already chosen a height, so only the width changes here, to that of the
    // yes-or-no values.
    BGColorSwatch() : QK_ColorSwatch({255, 255, 255, 255}, 0, false) { SetShapeForced(kWordWidth, Height()); }

    // Swallows the click, so that the base class does not act on it.
    void OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) override {}
};

const char* YesOrNo(bool value) {
    return AppString(value ? "/Strings/Yes=Yes" : "/Strings/No=No");
}

}  // namespace

// The panel duration is computed from fFps, so fFps must stay declared before it in the struct. It
// comes to about one second: 29.97 frames per second give 30 frames.
ProjectDetails::ProjectDetails()
    : fWidth(VexoGlobals::ProjWidth),
      fHeight(VexoGlobals::ProjHeight),
      fFps(VexoGlobals::ProjFPS),
      fPanelDuration(std::round(fFps)),
      fBackground(VexoGlobals::ProjBackCol) {}

ProjectDetails::ProjectDetails(VexoDoc& doc)
    : fWidth(doc.Width()),
      fHeight(doc.Height()),
      fFps(doc.Fps()),
      fPanelDuration(std::round(fFps)),
      fBackground(doc.BackCol()) {
    // The remaining settings live in the first layer's metadata. Without a layer, the one-second
    // panel and the two false flags stand.
    if (doc.CountLayers() == 0)
        return;
    const QK_Message& metadata = *doc.Layer(0)->Metadata();
    metadata.Get(kDefaultPanelDurationKey, &fPanelDuration);
    metadata.Get("transparent_background", &fTransparent);
    metadata.Get("auto_play", &fAutoPlay);
}

ProjectDetailsBox::ProjectDetailsBox()
    : QK_Box(AppString("/Dialogs/ProjectWizard/ProjectDetails=Project Details")),
      fDimensions(new QK_DynamicText("", kNameWidth)),
      fWidth(new QK_DynamicText("", kNumberWidth)),
      fHeight(new QK_DynamicText("", kNumberWidth)),
      fFps(new QK_DynamicText("", kNumberWidth)),
      fPanelDuration(new QK_DynamicText("", kNumberWidth)),
      fBackground(new BGColorSwatch),
      fTransparent(new QK_DynamicText("", kWordWidth)),
      fAutoPlay(new QK_DynamicText("", kWordWidth)) {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN);
    const auto addPair = [layout](const char* label, QK_View* value) {
        layout->PushH();
        layout->AddChildWithOptions(new QK_StaticText(AppString(label)), ALIGN_CENTER);
        layout->AddChildWithOptions(value, ALIGN_CENTER);
        layout->Pop();
    };
    addPair("/Dialogs/ProjectWizard/Dimensions=Dimensions:", fDimensions);
    // Width and height are indented as parts of the dimensions. The matching Pop has to come
    // before the frame rate, or that row would be indented too.
    layout->PushH(ALIGN_LEFT, DEFAULT_INDENT);
    addPair("/Dialogs/ProjectWizard/Width=Width:", fWidth);
    addPair("/Dialogs/ProjectWizard/Height=Height:", fHeight);
    layout->Pop();
    addPair("/Dialogs/ProjectWizard/FrameRate=Frame rate:", fFps);
    addPair("/Dialogs/ProjectWizard/DefaultPanelDuration=Default panel duration:", fPanelDuration);
    addPair("/Dialogs/ProjectWizard/BackgroundColor=Background color:", fBackground);
    addPair("/Dialogs/ProjectWizard/TransparentBackground=Transparent background (HTML5):", fTransparent);
    addPair("/Dialogs/ProjectWizard/AutoPlay=Auto play (HTML5):", fAutoPlay);
    AddChild(layout);
}

// 24.0004 is within the tolerance and gives "24". 29.97 is printed as "29.9700" and cut to
// "29.97", while 23.976 keeps all four decimals as "23.9760".
QK_String ProjectDetailsBox::RealText(float value) {
    if (std::abs(value - std::round(value)) <= 0.0005f)
        return QK_String::StringWithFormat("%.0f", value);
    const QK_String precise = QK_String::StringWithFormat("%.4f", value);
    return precise.EndsWith("00") ? precise.Left(precise.Length() - 2) : precise;
}

void ProjectDetailsBox::Show(const ProjectDetails& details) {
    fDimensions->SetValue(ProjDlog::PresetNameForSize(details.fWidth, details.fHeight));
    fWidth->SetValue(details.fWidth);
    fHeight->SetValue(details.fHeight);
    fFps->SetValue(RealText(details.fFps));
    fPanelDuration->SetValue(RealText(details.fPanelDuration));
    fBackground->SetValue(details.fBackground);
    fTransparent->SetValue(YesOrNo(details.fTransparent));
    fAutoPlay->SetValue(YesOrNo(details.fAutoPlay));
}

void ProjectDetailsBox::Clear() {
    // Showing the defaults first resets the colour and the two flags, which would otherwise still
    // be those of the template shown before.
    Show(ProjectDetails());
    for (QK_DynamicText* text : {fDimensions, fWidth, fHeight, fFps, fPanelDuration})
        text->SetValue("");
}
