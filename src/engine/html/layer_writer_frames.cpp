#include <algorithm>
#include <climits>
#include <tuple>

#include "base/io/qk_io_stream.h"
#include "base/math/numeric.h"
#include "base/text/app_strings.h"
#include "base/text/qk_string_list.h"
#include "base/util/scope_guard.h"
#include "engine/html/layer_writer.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

/// The longest run of frames over which changing effects are drawn into pictures of their own, and so the most
/// pictures of one layer; beyond it the page shows them as they are at one frame.
constexpr int kMostFramePictures = 240;

/// Whether the channel's keys hold more than one value.
template <class Channel>
bool Changes(const Channel& channel) {
    for (int id = 1; id < channel.CountKeys(); ++id) {
        if (!(channel.GetValueByID(id) == channel.GetValueByID(0)))
            return true;
    }
    return false;
}

/// Calls `visit(on, settings...)` for each effect that the layer's picture holds: `on` switches it, or is null for one
/// that its amount alone switches, and the settings shape it.
template <class Visit>
void ForEachPictureEffect(const VexoLayer& it, Visit visit) {
    visit(nullptr, it.fAmbientOcclusion);
    visit(nullptr, it.fThreshold);
    visit(&it.fLayerShadow, it.fShadowAngle, it.fShadowOffset, it.fShadowBlur, it.fShadowExpansion, it.fShadowColor,
          it.fShadowNoiseAmp, it.fShadowNoiseScale, it.fShadowThreshold);
    visit(&it.fLayerShading, it.fShadingAngle, it.fShadingOffset, it.fShadingBlur, it.fShadingContraction,
          it.fShadingColor, it.fShadingNoiseAmp, it.fShadingNoiseScale, it.fShadingThreshold);
    visit(&it.fLayerOutline, it.fOutlineWidth, it.fOutlineColor);
    visit(&it.fLayerColorOn, it.fLayerColor);
}

/// Whether an effect changes over time: it is switched, or while on its settings are keyed.
template <class... Settings>
bool EffectChanges(const AnimBool* on, const Settings&... settings) {
    if (on && Changes(*on))
        return true;
    return (!on || IsOnAtSomeKey(*on)) && (Changes(settings) || ...);
}

/// The first and the last layer frame at which the effects that change are keyed.
std::pair<int, int> ChangingEffectKeys(const VexoLayer& layer) {
    std::pair range{INT_MAX, INT_MIN};
    const auto include = [&range](const AnimChannel& channel) {
        for (int id = 0; id < channel.CountKeys(); ++id) {
            range.first = std::min(range.first, channel.GetKeyWhen(id));
            range.second = std::max(range.second, channel.GetKeyWhen(id));
        }
    };
    ForEachPictureEffect(layer, [&](const AnimBool* on, const auto&... settings) {
        if (!EffectChanges(on, settings...))
            return;
        if (on)
            include(*on);
        (include(settings), ...);
    });
    return range;
}

}  // namespace

bool HasChangingEffectsOnItsPicture(const VexoLayer& layer) {
    bool changes = false;
    ForEachPictureEffect(
        layer, [&](const AnimBool* on, const auto&... settings) { changes |= EffectChanges(on, settings...); });
    return changes;
}

std::vector<LayerWriter::FramePicture> LayerWriter::WriteFramePictures(VexoLayer& layer, const PictureAt& draw,
                                                                       QK_Vector2 center) {
    if (!HasChangingEffectsOnItsPicture(layer))
        return {};
    const auto [first, last] = ChangingEffectKeys(layer);
    std::vector<FramePicture> pictures;
    const bool fits = int64_t{last} - first < kMostFramePictures && fStream.IsDiskFile() && layer.Doc();
    // The main picture's size, which its object gives.
    const ScopedValue width(layer.fCachedImageWidth, layer.fCachedImageWidth);
    const ScopedValue height(layer.fCachedImageHeight, layer.fCachedImageHeight);
    const ScopedValue offset(layer.fCachedImageOffset, layer.fCachedImageOffset);
    const QK_String folder = AppString("/Layers/TextLayer/Images=images");
    const QK_String name = "frames" + std::to_string(NextNumber("framesID")) + "_";
    // What the frame before showed: the picture's pixels, its size and where it lies.
    std::tuple<size_t, float, float, QK_Vector2> shown;
    std::vector<QK_Path> written;
    for (int frame = first; fits && frame <= last; ++frame) {
        const std::optional<QK_Vector2> at = draw(SaturateToInt(int64_t{frame} - layer.TotalTimingOffset()));
        if (!at) {
            // The layer falls back to its one picture, so none of these is used.
            for (const QK_Path& path : written)
                path.DeleteFile();
            pictures.clear();
            break;
        }
        const std::tuple look(PixelHash(layer.fCachedImage), layer.fCachedImageWidth, layer.fCachedImageHeight, *at);
        if (!pictures.empty() && look == shown)
            continue;
        shown = look;
        const QK_Path path = NewFile(folder, name + std::to_string(frame) + ".png");
        SaveExportedPicture(layer.fCachedImage, path, fStream);
        written.push_back(path);
        pictures.push_back(
            {frame, folder + "/" + path.Name(), layer.fCachedImageWidth, layer.fCachedImageHeight, *at - center});
    }
    layer.FreeCachedImage();
    if (pictures.empty()) {
        if (auto* named = static_cast<QK_StringList*>(fOptions.GetPtr("layersWithoutEffects")))
            named->AddIfUnique(layer.Name());
    }
    return pictures;
}

void LayerWriter::WriteFramePictureList(std::span<const FramePicture> pictures) {
    if (pictures.empty())
        return;
    const char* lead = "\"framePictures\":[{";
    for (const FramePicture& picture : pictures) {
        fStream.Write(std::exchange(lead, ",{"));
        fStream.JSONWrite("frame", picture.fFrame, true);
        fStream.JSONWrite("imgSrc", picture.fAddress.URLEncode().Buffer(), true);
        fStream.JSONWrite("width", picture.fWidth, true);
        fStream.JSONWrite("height", picture.fHeight, true);
        fStream.JSONWrite("offset", picture.fOffset, false);
        fStream.Write('}');
    }
    fStream.Write("],\\\n");
}
