// The sequence rows: a bar for each layer over the frames in which it is present, its keys and its label.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/dialogs/shortened_name.h"
#include "app/timeline/bar_stretches.h"
#include "app/timeline/row_painting.h"
#include "app/timeline/timeline_wnd.h"
#include "base/math/numeric.h"
#include "base/math/qk_color_vector.h"
#include "engine/anim/anim_bool.h"
#include "engine/anim/interp_setting.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/window/qk_app.h"

namespace {

/// A layer without a length of its own, or a short one, lasts this long.
constexpr int kEndless = 1000000;
/// The camera's bar runs to this frame.
constexpr int kCameraBarEnd = 100000;
/// Bars reach this far out of the view, so that their rounded ends stay out of sight.
constexpr int kOffView = 16;
constexpr int kIconGap = 8;

/// A label's first try at how much of a long name the row could show.
constexpr size_t kFirstPrefix = 64;

/// The name, cut before a character and followed by "..." where it would be wider than `room` pixels.
///
/// A text layer is named by its text, which may be megabytes long, and the timeline draws its label again and again.
/// So a long name is measured in prefixes that double until one is too wide for the row, and only that much of it is
/// searched: a prefix too wide alone is too wide with the dots, and the whole name wider still.
QK_String FittedName(const QK_Graphics& g, const char* name, int room) {
    const size_t length = std::strlen(name);
    size_t tooLong = kFirstPrefix;
    while (tooLong < length && g.StringWidth(QK_String(std::string_view(name, tooLong))) <= room)
        tooLong *= 2;
    if (tooLong >= length) {
        if (g.StringWidth(name) <= room)
            return name;
        tooLong = length;
    }
    size_t fits = 0;
    while (tooLong - fits > 1) {
        const size_t middle = (fits + tooLong) / 2;
        (g.StringWidth(ShortenedName(name, middle)) <= room ? fits : tooLong) = middle;
    }
    return ShortenedName(name, fits);
}

const char* TypeIcon(VexoLayer& layer) {
    switch (layer.LayerType()) {
        case LT_VECTOR: return "mesh_type";
        case LT_IMAGE: return static_cast<ImageLayer&>(layer).IsMovieLayer() ? "movie_type" : "image_type";
        case LT_GROUP:
            if (PlixUtils::IsPanel(&layer))
                return layer.IsEditOnly() ? "target_type" : "panel_type";
            return "group_type";
        case LT_BONE: return "bone_type";
        case LT_SWITCH: return "switch_type";
        case LT_PARTICLE: return "particle_type";
        case LT_NOTE: return "note_type";
        case LT_3D: return "mesh3d_type";
        case LT_AUDIO: return "audio_type";
        case LT_PATCH: return "patch_type";
        case LT_TEXT: return "text_type";
        default: return nullptr;
    }
}

bool IsSelected(VexoDoc* doc, VexoLayer* layer) {
    return layer && (layer == doc->SelLayer() || layer->SecondarySelection());
}

/// Frames to x, cut to the view so that no bar is rasterised far beyond it.
QK_Rect BarRect(const FrameScale& scale, const QK_Rect& keys, int from, int to, int top, int height) {
    // Both ends are kept near the view, so that arithmetic on a bar far out of it stays in range.
    const int left = std::clamp(scale.X(from), keys.left - kOffView, keys.right + kOffView);
    const int right = std::clamp(scale.X(to), keys.left - kOffView, keys.right + kOffView);
    return {left, top, right, top + height - 1};
}

}  // namespace

bool TimelineWnd::IsBeingDragged(VexoLayer* layer) const {
    return fLayerPressed && fPressedLayer.Is(layer) && !fLayerUndoPending;
}

void TimelineWnd::DrawSeqMode(QK_Graphics* g) {
    const std::vector<VexoLayer*> rows = Rows();
    fSeqRowCount = int(rows.size());
    const QK_Rect area = RowsRect();
    const FrameScale scale = Scale();
    // Two passes over the same rows, so that no shadow falls on a neighbouring row's bar.
    for (const bool shadowPass : {true, false}) {
        g->SetSmoothing(true);
        for (size_t k = 0; k < rows.size(); ++k) {
            const int top = area.top - fRowScrollPos + int(k) * fLayerRowHeight;
            if (top > area.bottom)
                break;
            if (top + fLayerRowHeight + 2 < area.top)
                continue;
            DrawSeqLayer(g, rows[k], top, shadowPass, scale);
        }
    }
    g->SetSmoothing(false);
}

void TimelineWnd::DrawStretch(QK_Graphics* g, VexoLayer* layer, QK_Rect bar, bool shadowPass, bool withGutter,
                              rgb_color color, bool lit) {
    const int corner = QK_BaseWidget::TinyCornerRadius();
    if (!bar.IsNormal())
        return;
    if (shadowPass) {
        QK_Rect around = bar;
        around.InsetBy(-1, -1);
        g->SetColor(QK_ColorOps::Shadow1);
        g->FrameRoundedRect(around, corner);
        around.InsetBy(-1, -1);
        g->SetColor(QK_ColorOps::Shadow2);
        g->FrameRoundedRect(around, corner);
        if (withGutter)
            DrawGutter(g, bar);
        return;
    }
    const RowColors colors(color);
    if (IsSelected(fDoc, layer)) {
        g->SetColor(colors.fLight);
        g->FillRoundedRect(bar, corner);
        if (IsBeingDragged(layer))
            TileMover(g, bar, corner, RowsRect());
        g->SetColor(QK_ColorOps::Selection);
    } else {
        if (lit) {
            g->RoundedGradientFill(bar, corner, true, colors.fBase, colors.fDark);
        } else {
            g->SetColor(colors.fTint);
            g->FillRoundedRect(bar, corner);
        }
        g->SetColor(QK_ColorOps::WidgetOutline);
    }
    g->FrameRoundedRect(bar, corner);
    if (withGutter)
        DrawGutter(g, bar);
}

void TimelineWnd::DrawSeqLayer(QK_Graphics* g, VexoLayer* layer, int top, bool shadowPass, const FrameScale& scale) {
    const QK_Rect keys = KeyframeRect();
    // An offset read from a file may lie anywhere in its range: the ends of a bar are held to the range too.
    const int pageShift = SaturateToInt(-int64_t{PageOffset()});
    const int offset = SaturateToInt(int64_t{layer ? layer->TotalTimingOffset() : 0} + pageShift);
    const rgb_color color = LayerColor(fDoc, layer);
    QK_Rect bar;

    if (!layer) {
        bar = BarRect(scale, keys, -pageShift, SaturateToInt(int64_t{kCameraBarEnd} - pageShift), top, fLayerRowHeight);
        DrawStretch(g, nullptr, bar, shadowPass, false, color, true);
    } else if (PlixUtils::IsPanel(layer)) {
        int duration = PlixUtils::PanelDuration(layer, false);
        if (duration < 1)
            duration = kEndless;
        const int64_t start = -int64_t{offset};
        bar = BarRect(scale, keys, SaturateToInt(start), SaturateToInt(start + duration), top, fLayerRowHeight);
        DrawStretch(g, layer, bar, shadowPass, !shadowPass, color, true);
    } else {
        int duration = layer->LayerDuration();
        const bool lengthless = duration == -1;
        if (duration < 1)
            duration = kEndless;
        const int start = SaturateToInt(1 - int64_t{offset});
        const int barEnd = SaturateToInt(int64_t{start} + duration - 1);
        bar = BarRect(scale, keys, start, barEnd, top, fLayerRowHeight);
        std::vector<BarStretch> stretches;
        auto* sound =
            layer->IsAudioType() && layer->LayerType() == LT_AUDIO ? static_cast<AudioLayer*>(layer) : nullptr;
        if (sound && sound->AudioData()) {
            stretches =
                SoundStretches(*sound, layer->fVisibility, fDoc->Fps(), -pageShift, offset, scale.fFirst, scale.fLast);
        } else {
            sound = nullptr;
            stretches = VisibilityStretches(layer->fVisibility, PlixUtils::LayerDuration(layer, false), offset,
                                            lengthless, barEnd, scale.fFirst, scale.fLast);
        }
        for (const BarStretch& stretch : stretches) {
            const QK_Rect rect = BarRect(scale, keys, stretch.fFrom, stretch.fTo, top, fLayerRowHeight);
            if (rect.right < keys.left || rect.left > keys.right)
                continue;
            DrawStretch(g, layer, rect, shadowPass, true, color, stretch.fLit);
        }
        if (!shadowPass) {
            if (layer->Parent() && layer->Parent()->LayerType() == LT_SWITCH)
                DrawSwitchStrips(g, scale, keys, *static_cast<SwitchLayer*>(layer->Parent()), layer->Name(), bar);
            if (sound)
                DrawWaveform(g, scale, *sound, fDoc->Fps(), -pageShift, bar);
        }
    }
    if (shadowPass)
        return;
    g->SetSmoothing(false);
    DrawKeys(g, layer, bar, offset, scale);
    DrawLabel(g, layer, bar, top);
    if (layer && fLayerPressed && fDropLayer.Is(layer) && !fPressedLayer.Is(layer)) {
        g->SetColor(QK_ColorOps::Selection);
        const int y = fDropAbove ? bar.top : bar.bottom - 1;
        g->HLine(keys.left, keys.right, y);
        g->HLine(keys.left, keys.right, y + 1);
    }
    g->SetSmoothing(true);
}

void TimelineWnd::DrawKeys(QK_Graphics* g, VexoLayer* layer, QK_Rect bar, int offset, const FrameScale& scale) {
    const QK_image* glyph = QK_App::gApp->ResourceImage("keyframe");
    const int glyphWidth = glyph ? glyph->width : 9;
    const int glyphHeight = glyph ? glyph->height : 9;
    const int count = layer ? layer->CountLayerKeys() : fDoc->CountCameraKeys();
    const auto when = [&](int id) { return layer ? layer->GetLayerKeyWhen(id) : fDoc->GetCameraKeyWhen(id); };
    if (count == 1 && when(0) == 0)
        return;
    // Keys are in frame order: find the first one that can show, and stop after the last.
    const int margin = glyphWidth / fFrameWidth + 2;
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        (int64_t{when(mid)} - offset < scale.fFirst - margin) ? lo = mid + 1 : hi = mid;
    }
    const AnimChannel& reference = layer ? static_cast<const AnimChannel&>(layer->fTranslation)
                                         : static_cast<const AnimChannel&>(fDoc->fCameraTrack);
    for (int id = lo; id < count; ++id) {
        const int frame = when(id);
        if (int64_t{frame} - offset > scale.fLast + margin)
            break;
        const bool selected = layer ? layer->IsLayerKeySelectedByID(id) : fDoc->IsCameraKeySelectedByID(id);
        const int x = scale.X(SaturateToInt(int64_t{frame} - offset));
        const char* name = selected ? "keyframe_hollow_sel" : "keyframe_hollow";
        if (reference.HasKey(frame)) {
            InterpSetting interp;
            reference.GetKeyInterp(frame, interp);
            if (interp.hold > 0) {
                const int next = reference.GetNextKeyID(frame);
                const int hold = next >= 0 ? std::min(interp.hold, reference.GetKeyWhen(next) - frame) : interp.hold;
                const QK_Rect box(x, bar.bottom - glyphHeight, std::min(x + hold * fFrameWidth, bar.right + kOffView),
                                  bar.bottom);
                g->SetColor(QK_ColorOps::TextBackground);
                g->FillRect(box);
                g->SetColor(QK_ColorOps::WidgetOutline);
                g->FrameRect(box);
            }
            const bool pause = !layer && interp.hold == -1;
            name =
                pause ? (selected ? "keyframe_pause_sel" : "keyframe_pause") : (selected ? "keyframe_sel" : "keyframe");
        }
        if (const QK_image* image = QK_App::gApp->ResourceImage(name))
            g->BlitAlpha(image, float(x - glyphWidth / 2 + 1), float(bar.bottom + 1 - glyphHeight), false);
    }
}

void TimelineWnd::DrawLabel(QK_Graphics* g, VexoLayer* layer, QK_Rect bar, int rowTop) {
    const QK_Rect keys = KeyframeRect();
    const QK_Rect rows = RowsRect();
    const int centre = rowTop + (fLayerRowHeight - kKeyGutter) / 2;
    const bool selected = IsSelected(fDoc, layer);
    const char* text = layer ? layer->Name() : QK_App::AppString("/Windows/Timeline/Camera=Camera");
    QK_Font* font = QK_App::gRegularFont;
    rgb_color ink = QK_ColorOps::Text;
    if (selected) {
        font = QK_App::gBoldFont;
        ink = QK_ColorOps::SelectedText;
    } else if (layer && layer->IsRenderOnly()) {
        font = QK_App::gItalicFont;
        ink = QK_ColorOps::DisabledText;
    } else if (layer && layer->IsEditOnly()) {
        ink = QK_ColorOps::DisabledText;
    }
    g->SetFont(font);
    const auto size = [](const QK_image* image) { return image ? QK_Point(image->width, image->height) : QK_Point(); };
    const auto place = [&](const char* name, int left) {
        const QK_image* image = QK_App::gApp->ResourceImage(name);
        const QK_Point shape = size(image);
        const QK_Rect rect(left, centre - shape.y / 2, left + shape.x - 1, centre - shape.y / 2 + shape.y - 1);
        if (image)
            g->BlitAlpha(image, float(rect.left), float(rect.top), false);
        return rect;
    };
    // The label keeps in view, with an arrow where the bar goes on out of sight. Pulled in from the right, it
    // leaves room for its icons as well as its name.
    int icons = 0;
    if (layer) {
        const char* type = TypeIcon(*layer);
        icons = size(QK_App::gApp->ResourceImage("layer_visible")).x +
                size(QK_App::gApp->ResourceImage("layer_lock")).x +
                (type ? size(QK_App::gApp->ResourceImage(type)).x : 0) + 2 * kIconGap;
    }
    // A long name is cut to what the row has left beside its icons and the arrows at both ends.
    const int arrows = 2 * (size(QK_App::gApp->ResourceImage("layer_left")).x + kIconGap);
    const QK_String label = FittedName(*g, text, keys.Width() - icons - fFrameWidth - 32 - arrows - kIconGap);
    const int textWidth = g->StringWidth(label);
    const int reserve = icons + textWidth + fFrameWidth + 32;
    int x = bar.left + kIconGap;
    if (bar.left - keys.left + kIconGap < fFrameWidth) {
        x = keys.left + fFrameWidth;
        if (layer)
            x = place("layer_left", x).right + 1 + kIconGap;
    } else if (x + reserve > keys.right) {
        x = keys.right - reserve;
        if (layer) {
            const int width = size(QK_App::gApp->ResourceImage("layer_right")).x;
            x = place("layer_right", keys.right - kIconGap - width).left - reserve;
        }
    }
    if (layer) {
        const QK_Point origin = rows.LeftTop();
        QK_Rect eye = place(layer->IsVisible() ? "layer_visible" : "layer_novisible", x);
        QK_Rect lock = place(layer->IsLocked() ? "layer_lock" : "layer_unlock", eye.right + 1 + kIconGap);
        const QK_Rect iconRect = lock;
        // Kept in the layer for the press on the row, in the coordinates of the rows.
        eye.OffsetBy(-origin.x, -origin.y);
        lock.OffsetBy(-origin.x, -origin.y);
        layer->Metadata()->Set("_visibilityRect", eye);
        layer->Metadata()->Set("_lockRect", lock);
        x = iconRect.right + 1 + kIconGap;
        if (const char* type = TypeIcon(*layer))
            x = place(type, x).right + 1;
    }
    x += kIconGap;
    const QK_Rect name(x, rowTop, std::max(bar.right, x + textWidth), rowTop + fLayerRowHeight - kKeyGutter - 1);
    if (selected) {
        const rgb_color previous = g->Color();
        g->SetColor(QK_ColorOps::Selection);
        g->SetPenWidth(2);
        g->FrameRect({x - 4, rowTop + 2, x + textWidth + 4, name.bottom - 1});
        g->SetPenWidth(1);
        g->SetColor(previous);
    }
    g->SetColor(ink);
    g->DrawString(label, name, kTextLeft, kTextCenter);
}
