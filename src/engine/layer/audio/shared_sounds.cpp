#include "engine/layer/audio/shared_sounds.h"

#include <map>
#include <mutex>
#include <tuple>

#include "media/audio/qk_audio_extractor.h"

std::shared_ptr<const QK_AudioExtractor> SharedSound(const QK_Path& path, bool reverse, bool fresh) {
    using Key = std::tuple<std::string, bool, long long, long long>;
    static std::mutex lock;
    static std::map<Key, std::weak_ptr<const QK_AudioExtractor>> sounds;
    // The file being decoded for a key, which other threads asking for the same file wait for, so that the copies of a
    // document that workers read side by side, and which decode their sounds when they are first asked, share one.
    static std::map<Key, std::shared_ptr<std::mutex>> decoding;

    const Key key(path.Std(), reverse, path.ModificationDate(), path.FileSize());
    std::shared_ptr<std::mutex> decodingKey;
    std::unique_lock<std::mutex> decodingGuard;
    if (!fresh) {
        {
            const std::scoped_lock guard(lock);
            if (auto held = sounds[key].lock())
                return held;
            std::shared_ptr<std::mutex>& slot = decoding[key];
            if (!slot)
                slot = std::make_shared<std::mutex>();
            decodingKey = slot;
        }
        decodingGuard = std::unique_lock(*decodingKey);
        const std::scoped_lock guard(lock);
        if (auto held = sounds[key].lock())
            return held;  // Decoded while this thread waited.
    }

    auto sound = std::make_shared<const QK_AudioExtractor>(path, reverse);
    const std::scoped_lock guard(lock);
    if (const auto at = decoding.find(key); decodingKey && at != decoding.end() && at->second == decodingKey)
        decoding.erase(at);
    if (!sound->IsValid())
        return nullptr;
    std::erase_if(sounds, [](const auto& entry) { return entry.second.expired(); });
    sounds[key] = sound;
    return sound;
}
