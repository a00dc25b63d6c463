#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/image/qk_cached_image.h"

/// The process-wide store of decoded image files: each is decoded once, and its clients share the pixels.
///
/// Above a memory ceiling, unused entries are dropped and large ones scaled down. Clients are drawn without a lock, so
/// a thread scales down only entries whose clients it loaded itself, and none while a Freeze exists.
class QK_ImageCache {
public:
    /// Keeps all pixels in place. Hold one while a thread draws clients that another thread loaded.
    class Freeze {
    public:
        Freeze();
        ~Freeze();
        Freeze(const Freeze&) = delete;
        Freeze& operator=(const Freeze&) = delete;
    };

    static QK_ImageCache* Instance();
    /// Deletes the cache. Clients that are still alive become empty.
    static void Shutdown();

    /// Makes `client` share the pixels of a file; returns a code of QK_ImageIo::LoadImage.
    /// The key is the path alone: an entry keeps the `maxSide` and `defringe` of its first load.
    int LoadImage(const char* path, QK_CachedImage* client, int maxSide = 0, bool defringe = false);

    /// Empties a client, or deletes an entry and empties its clients. Other images are left alone.
    void FreeImage(QK_CachedImage* image);
    /// For a file that has changed: the next load of `path` decodes it again. Until they load again, the clients of
    /// the old pixels keep them.
    void ForgetFile(const char* path);

    /// Keeps entries whose last client has gone, as undo needs while it rebuilds the layers.
    void PreserveUnusedImages(bool preserve);
    bool AreUnusedImagesPreserved() const;

    /// The ceiling, and the pixels of all entries, in bytes.
    unsigned long long MaxMemoryUsage() const;
    void SetMaxMemoryUsage(unsigned long long bytes);
    unsigned long long MemoryUsage() const;

    /// Enforces the ceiling.
    void UpdateCacheMemory();
    /// Deletes every entry without clients, preserved or not.
    void ReclaimUnusedMemory();

private:
    friend class QK_CachedImage;

    struct Client {
        QK_CachedImage* image;
        const void* thread;  ///< Stands for the thread that loaded it.
    };

    QK_ImageCache() = default;
    ~QK_ImageCache();

    void Attach(QK_CachedImage& client, QK_CachedImage& entry);
    void Detach(QK_CachedImage& client);
    void DeleteEntry(const QK_CachedImage* entry);
    bool MayBeInUseElsewhere(const QK_CachedImage& entry) const;
    void ScaleDown(QK_CachedImage& entry, uint64_t budget);

    mutable std::recursive_mutex fLock;  ///< Guards everything here, and the entries' use counts.
    std::vector<std::unique_ptr<QK_CachedImage>> fEntries;
    std::vector<Client> fClients;
    uint64_t fCeiling = uint64_t{4} << 30;
    int fFreezes = 0;
    bool fPreserveUnused = false;
};
