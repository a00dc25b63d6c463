#include "engine/story/layer_shake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/layer_lock.h"
#include "engine/story/plix_utils.h"

namespace {

/// How far each channel may be thrown, at an intensity from 0 to 1.
struct ShakeAmplitudes {
    explicit ShakeAmplitudes(float intensity)
        : fScale(0.01f + 0.24f * intensity),
          fShear(0.001f + 0.099f * intensity),
          fRotation(0.0017453294f + 0.26005405f * intensity) {}  // 0.1 to 15 degrees.

    float fScale;
    float fShear;
    float fRotation;  ///< Radians.
};

/// Document units, from the mean of the layer's width and height. A layer without bounds, such as an empty group,
/// has no size to move by: its unset box would give a size of minus two million.
float PositionAmplitude(VexoLayer& layer, int frame, float intensity) {
    const QK_BBox box = layer.Bounds(frame);
    if (box.IsUnset())
        return 0;
    const float size = ((box.fMax.x - box.fMin.x) + (box.fMax.y - box.fMin.y)) / 2;
    return (0.05f * size - 0.001f * size) * intensity + 0.001f * size;
}

/// Keys start, end and the frames a whole number of steps after start and before end, and deletes the other keys
/// between them. `end` is at most the duration after start; it is less where the frame range ends first.
void KeyGrid(VexoLayer& layer, int start, int end, int step) {
    AnimChannel* const channels[] = {&layer.fTranslation, &layer.fScale, &layer.fRotationZ, &layer.fShear};
    for (AnimChannel* channel : channels) {
        channel->AddKey(start);
        channel->AddKey(end);
        for (int64_t frame = int64_t{start} + step; frame < end; frame += step)
            channel->AddKey(int(frame));
        for (int64_t offset = 1; start + offset < end; ++offset) {
            if (offset % step != 0)
                channel->DeleteKey(int(start + offset));
        }
    }
}

void ShakeLayer(VexoLayer& layer, int docFrame, const ShakeSettings& settings, int step, std::mt19937& random) {
    const float intensity = float(settings.fIntensity) / 100;
    const ShakeAmplitudes amplitude(intensity);
    const int start = layer.DocToLayerFrame(docFrame);
    const int end = SaturateToInt(int64_t{start} + settings.fDuration);
    const float position = PositionAmplitude(layer, start, intensity);
    std::uniform_real_distribution<float> spread(-1, 1);

    KeyGrid(layer, start, end, step);
    for (int64_t grid = int64_t{start} + step; grid < end; grid += step) {
        const int frame = int(grid);
        QK_Vector3 translation = layer.fTranslation.GetValue(frame);
        translation.x += spread(random) * position;
        translation.y += spread(random) * position;
        QK_Vector3 scale = layer.fScale.GetValue(frame);
        scale.x *= 1 + spread(random) * amplitude.fScale;
        scale.y *= 1 + spread(random) * amplitude.fScale;
        const float rotation = layer.fRotationZ.GetValue(frame) + spread(random) * amplitude.fRotation;
        QK_Vector3 shear = layer.fShear.GetValue(frame);
        shear.x += spread(random) * amplitude.fShear;
        shear.y += spread(random) * amplitude.fShear;
        layer.fTranslation.SetValue(frame, translation);
        layer.fScale.SetValue(frame, scale);
        layer.fRotationZ.SetValue(frame, rotation);
        layer.fShear.SetValue(frame, shear);
    }
}

}  // namespace

int ShakeStep(const ShakeSettings& settings) {
    int step = int(std::lround(15 - 14 * double(settings.fSpeed) / 100));
    if (step >= settings.fDuration)
        step = settings.fDuration / 2;
    return std::max(step, 1);
}

void ShakeSelectedLayers(VexoDoc& doc, const ShakeSettings& settings, std::mt19937& random) {
    const int step = ShakeStep(settings);
    doc.PrepMultiUndo(true);
    doc.SetDirty();
    const int frame = doc.CurFrame();
    for (int index = 0, count = doc.CountSelectedLayers(); index < count; ++index) {
        VexoLayer* layer = doc.GetSelectedLayer(index);
        if (layer && PlixUtils::IsAnimatable(layer) && !PlixUtils::IsPage(layer) && !LockOn(layer))
            ShakeLayer(*layer, frame, settings, step, random);
    }
    doc.SetCurFrame(0, true);
    doc.SetCurFrame(frame, true);
}
