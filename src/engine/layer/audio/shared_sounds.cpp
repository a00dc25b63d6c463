#include "engine/layer/audio/shared_sounds.h"

#include <map>
#include <mutex>
#include <tuple>

#include "media/audio/qk_audio_extractor.h"

std::shared_ptr<const QK_AudioExtractor> SharedSound(const QK_Path& path, bool reverse, bool fresh) {
    using Key = std::tuple<std::string, bool, long long, long long>;
    static std::mutex lock;
    static std::map<Key, std::weak_ptr<const QK_AudioExtractor>> sounds;

    const Key key(path.Std(), reverse, path.ModificationDate(), path.FileSize());
    if (!fresh) {
        const std::scoped_lock guard(lock);
        if (auto held = sounds[key].lock())
            return held;
    }

    auto sound = std::make_shared<const QK_AudioExtractor>(path, reverse);
    if (!sound->IsValid())
        return nullptr;
    const std::scoped_lock guard(lock);
    std::erase_if(sounds, [](const auto& entry) { return entry.second.expired(); });
    sounds[key] = sound;
    return sound;
}
