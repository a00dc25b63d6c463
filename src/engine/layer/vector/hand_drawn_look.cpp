#include "engine/layer/vector/hand_drawn_look.h"

#include <algorithm>

#include "engine/layer/vector/mesh_layer.h"

namespace {

/// Far more than can be told apart; it keeps a damaged file from rendering for ever.
constexpr int kMostExtraLines = 255;

}  // namespace

HandDrawnLook::HandDrawnLook(const MeshLayer& layer)
    : fNoisyFills(layer.fNoisyShapes),
      fNoisyLines(layer.fNoisyLines),
      fAnimated(layer.fAnimatedNoise),
      fSketchy(layer.fExtraSketchy),
      fAmplitude(layer.fNoiseAmp),
      fScale(layer.fNoiseScale),
      fInterval(layer.fNoiseInterval),
      fExtraLines(std::clamp(layer.fExtraLines, 0, kMostExtraLines)) {}

int HandDrawnLook::SeedAt(int frame) const {
    return fAnimated ? SaturateToInt(int64_t{frame} / (fInterval != 0 ? fInterval : 1)) : 0;
}

int HandDrawnLook::CountStrokes() const {
    return fNoisyLines ? fExtraLines + 1 : 1;
}
