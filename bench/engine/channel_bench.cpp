#include <vector>

#include "bench/ratio.h"
#include "engine/anim/anim_vec2.h"
#include "tests/engine/support/text_stream.h"

namespace {

AnimVec2 WithKeys(int count) {
    AnimVec2 channel;
    for (int key = 1; key < count; ++key)
        channel.SetValue(key * 4, {key * 0.37f, static_cast<float>(key % 7)});
    return channel;
}

void SaveLoadAndEvaluate(std::vector<AnimVec2>& channels) {
    TextStream stream(Medium::Memory);
    for (AnimVec2& channel : channels)
        channel.Save(&stream);
    stream.Rewind();
    std::vector<AnimVec2> loaded(channels.size());
    for (AnimVec2& channel : loaded) {
        channel.Load(&stream);
        channel.SetCurFrame(3);
    }
    benchmark::DoNotOptimize(loaded);
}

void Play(AnimVec2& channel, int frames) {
    const int duration = channel.Duration() + 1;
    for (int frame = 0; frame < frames; ++frame)
        channel.SetCurFrame(frame % duration);
}

/// Ten times the channels should take about ten times as long.
void ManyChannelsOverFewer(benchmark::State& state) {
    std::vector<AnimVec2> many(200'000, AnimVec2({0.123f, -4.5f}));
    std::vector<AnimVec2> fewer(many.begin(), many.begin() + 20'000);
    ReportRatio(
        state, [&] { SaveLoadAndEvaluate(many); }, [&] { SaveLoadAndEvaluate(fewer); });
}
BENCHMARK(ManyChannelsOverFewer)->Iterations(5);

/// Keys are found by bisection, so a frame of a long channel costs little more than one of a short channel.
void LongChannelOverShort(benchmark::State& state) {
    AnimVec2 longChannel = WithKeys(100'000);
    AnimVec2 shortChannel = WithKeys(10);
    ReportRatio(
        state, [&] { Play(longChannel, 400'000); }, [&] { Play(shortChannel, 400'000); });
}
BENCHMARK(LongChannelOverShort)->Iterations(5);

}  // namespace
