#pragma once

#include <string>

#include "gfx/image/qk_base_image.h"

/// An image that can share the pixels of a file through QK_ImageCache, as a client of the cache's entry for that file.
/// Shared pixels must not be changed. Initialize, and so loading with QK_ImageIo, gives it pixels of its own.
///
/// One thread at a time loads or frees a client.
class QK_CachedImage : public QK_BaseImage {
public:
    QK_CachedImage() = default;
    QK_CachedImage(const QK_CachedImage&) = delete;
    QK_CachedImage& operator=(const QK_CachedImage&) = delete;
    ~QK_CachedImage() override;

    /// Always frees first, and records the size as the original one.
    int Initialize(int width, int height, int pixelBits) override;
    /// Also lets go of the entry.
    void Free() override;

    /// Becomes a client of `entry`, which is the Parent of another client.
    void Clone(QK_CachedImage* entry);
    /// Follows an entry whose pixels were replaced.
    void RefreshFromParent();

    /// The size as loaded, before the cache scaled it down; -1 when nothing ever was.
    int OriginalWidth() const { return fOriginalWidth; }
    int OriginalHeight() const { return fOriginalHeight; }

    /// The entry that it shares; null when it shares none.
    QK_CachedImage* Parent() const { return fParent; }
    const char* Path() const { return fPath.c_str(); }

private:
    friend class QK_ImageCache;

    std::string fPath;
    QK_CachedImage* fParent = nullptr;
    int fUseCount = 0;  ///< An entry's number of clients; guarded by the cache's lock.
    int fOriginalWidth = -1;
    int fOriginalHeight = -1;
};
