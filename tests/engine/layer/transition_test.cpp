#include "engine/layer/switch/transition.h"

#include <gtest/gtest.h>

#include <random>

#include "base/math/numeric.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/vector_level.h"

namespace {

// A crossfade over nothing mixes each byte of the two pictures, colour and alpha alike, rounded to nearest: at every
// width of vector, over rows whose length leaves a tail, at the ends of the fade and between them.
TEST(Transition, CrossfadeOverNothingMixesEveryByteAtEveryVectorLevel) {
    std::mt19937 random(5);
    for (const int width : {1, 3, 4, 5, 8, 13, 67}) {
        QK_BaseImage outgoing(width, 3), incoming(width, 3), target(width, 3);
        for (QK_BaseImage* image : {&outgoing, &incoming}) {
            for (int y = 0; y < 3; ++y) {
                for (int at = 0; at < width * 4; ++at)
                    image->RowPtr(y)[at] = at % 7 == 0 ? uint8_t(at % 2 * 255) : uint8_t(random());
            }
        }
        for (const float progress : {0.0f, 0.002f, 0.25f, 0.5f, 0.73f, 1.0f}) {
            const int weight = RoundToByte(progress * 255);
            for (const VectorLevel level : {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2}) {
                const ScopedVectorLevel limited(level);
                ASSERT_EQ(target.CopyFrom(outgoing), 0);
                ComposeTransition(kTransitionCrossfade, progress, incoming.Image(), target.Image(), false);
                for (int y = 0; y < 3; ++y) {
                    for (int at = 0; at < width * 4; ++at) {
                        const int from = outgoing.RowPtr(y)[at], to = incoming.RowPtr(y)[at];
                        const int expected = (from * (255 - weight) + to * weight + 127) / 255;
                        ASSERT_EQ(target.RowPtr(y)[at], expected)
                            << width << " pixels, progress " << progress << ", level " << int(level) << ", row " << y
                            << ", byte " << at;
                    }
                }
            }
        }
    }
}

}  // namespace
